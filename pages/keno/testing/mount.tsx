// mountWith now lives beside the query context it provides (data/mount.tsx); this name stays
// for the clock tests and the display simulation until they import it from there.
export * from '../data/mount';
