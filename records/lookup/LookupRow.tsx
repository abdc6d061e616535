// One row of the lookup table. Memoised on plain props (the row record, the
// shared column list, its marks as booleans), so a pushed refresh of one
// record re-renders that row alone.

import { memo } from "react";
import type { HitDoc } from "../config/types.ts";
import { cellContent, type CellContent } from "./cellRules.ts";
import type { TableColumn } from "./columns.ts";
import { LockIcon } from "../../client/ui/icons.tsx";
import { DotIcon, FlagIcon } from "./icons.tsx";

export interface LookupRowProps {
  row: HitDoc;
  columns: readonly TableColumn[];
  /** The pane is known to be narrower than 450 px. */
  narrow: boolean;
  now: number;
  locked: boolean;
  flagged: boolean | undefined;
  /** The row's document is open (docked, or floating and not minimized). */
  active: boolean;
  onChoose: (row: HitDoc) => void;
  /** Counts renders (tests and the benchmark); absent in the app. */
  onRender?: ((id: string) => void) | undefined;
}

function Content({ content }: { content: CellContent }) {
  switch (content.kind) {
    case "blank":
      return null;
    case "text":
      return content.text;
    case "tag":
      return <span className={`os-tag ${content.className}`.trimEnd()}>{content.text}</span>;
    case "lock":
      return <LockIcon />;
    case "flag":
      return <FlagIcon />;
    case "dot":
      return <DotIcon className={content.className} />;
  }
}

export const LookupRow = memo(function LookupRow({
  row,
  columns,
  narrow,
  now,
  locked,
  flagged,
  active,
  onChoose,
  onRender,
}: LookupRowProps) {
  onRender?.(row._id);
  const context = { locked, flagged, narrow, now };
  return (
    <tr
      className={active ? "os-data-table__row os-data-table__row--active" : "os-data-table__row"}
      data-id={row._id}
      onClick={() => {
        onChoose(row);
      }}
    >
      {columns.map((column) => {
        const content = cellContent(column.def, row, context);
        if (column.className !== "") {
          return (
            <td key={column.id} className={column.className}>
              <Content content={content} />
            </td>
          );
        }
        return (
          <td key={column.id}>
            <div className="lk-cell" style={{ maxWidth: column.cellMaxWidth ?? undefined }}>
              <Content content={content} />
            </div>
          </td>
        );
      })}
    </tr>
  );
});
