export function NotFound() {
  return <>NOT FOUND</>;
}
