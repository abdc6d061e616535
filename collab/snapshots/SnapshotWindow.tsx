// A snapshot window's parts the frame places: the body (the record as it was,
// read-only, with what changed), the older and newer buttons of the header's
// left group, and the author and date tags of its right group.

import type { FloatWindow } from "../../records/index.ts";

// A stand-in until the part is built.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function SnapshotBody(_props: { win: FloatWindow }) {
  return <div className="sw-loading">Snapshot</div>;
}

// A stand-in until the part is built.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function SnapshotNav(_props: { win: FloatWindow }) {
  return null;
}

// A stand-in until the part is built.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function SnapshotTags(_props: { win: FloatWindow }) {
  return null;
}
