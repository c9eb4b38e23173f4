// Must match the test profile of scripts/build.sh.
export const SNTP_PORT = 12123;
