// A fake SNTP server on loopback whose clock runs `skewMs` ahead of this machine's.
// mode: 'good' | 'silent' | 'kod' | 'garbage' | 'spoofed' (a forged reply an hour off, with an
// originate timestamp that does not match the request, ahead of the good one).
import dgram from 'node:dgram';

/** The time server port the test build asks (must match the test profile of scripts/build.sh). */
export const SNTP_PORT = 12123;

const NTP_EPOCH_OFFSET = 2208988800; // seconds from 1900 to 1970

function writeTimestamp(buf, offset, ms) {
  const secs = Math.floor(ms / 1000) + NTP_EPOCH_OFFSET;
  const frac = Math.floor(((ms % 1000) / 1000) * 2 ** 32);
  buf.writeUInt32BE(secs >>> 0, offset);
  buf.writeUInt32BE(frac >>> 0, offset + 4);
}

export async function startSntp({ port = SNTP_PORT, skewMs = 0, mode = 'good' } = {}) {
  const sock = dgram.createSocket('udp4');
  const state = { skewMs, mode, requests: 0 };
  sock.on('message', (msg, rinfo) => {
    state.requests++;
    if (state.mode === 'silent' || msg.length < 48) return;
    if (state.mode === 'garbage') {
      sock.send(Buffer.from('not an ntp packet'), rinfo.port, rinfo.address);
      return;
    }
    const out = Buffer.alloc(48);
    const now = Date.now() + state.skewMs;
    if (state.mode === 'kod') {
      out[0] = (0 << 6) | (4 << 3) | 4;
      out[1] = 0; // stratum 0: kiss-o'-death
      out.write('RATE', 12, 'ascii');
    } else {
      out[0] = (0 << 6) | (4 << 3) | 4; // LI 0, VN 4, mode 4 (server)
      out[1] = 2;
      out.write('GPS\0', 12, 'ascii');
      writeTimestamp(out, 16, now - 1000); // reference
    }
    msg.copy(out, 24, 40, 48); // originate = client's transmit
    writeTimestamp(out, 32, now);
    writeTimestamp(out, 40, now);
    if (state.mode === 'spoofed') {
      const forged = Buffer.from(out);
      forged.writeUInt32BE((forged.readUInt32BE(28) + 1) >>> 0, 28);
      writeTimestamp(forged, 32, now + 3600_000);
      writeTimestamp(forged, 40, now + 3600_000);
      sock.send(forged, rinfo.port, rinfo.address);
    }
    sock.send(out, rinfo.port, rinfo.address);
  });
  await new Promise((r) => sock.bind(port, '127.0.0.1', r));
  return {
    state,
    set(patch) {
      Object.assign(state, patch);
    },
    close: () => new Promise((r) => sock.close(r)),
  };
}
