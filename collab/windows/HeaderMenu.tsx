// The window header's menu: a hamburger button whose pop-over lists the
// layout's header menu entries (reports, new related records, remove or
// restore). Drawn by the frame only for a pane that is not read-only and has
// entries.

import type { DocumentAction } from "../../records/index.ts";

export interface HeaderMenuProps {
  /** The layout's `header_menu` entries, as the server sent them. */
  entries: readonly unknown[];
  /** Whether the record is inactive now (the `toggle_inactive` label). */
  inactive: boolean;
  documentId: string | null;
  onAction: (action: DocumentAction) => void;
  openReport: (reportName: string, documentId: string | null, title: string) => void;
}

// A stand-in until the part is built.
// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function HeaderMenu(_props: HeaderMenuProps) {
  return null;
}
