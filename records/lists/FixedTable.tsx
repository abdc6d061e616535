// A fixed table (`table_fragment`) whose cells show fields of the record
// itself: a header of column labels, then each row's cells by their type.

import { isRecord, recordsOf } from "../../client/decode/json.ts";
import type { Section } from "../decode/schema.ts";
import { statusClass, type DifferenceMap } from "../document/rules.ts";
import { fixedCellText } from "./cells.ts";
import { useListServices } from "./services.tsx";

export interface FixedTableProps {
  section: Section;
  record: Record<string, unknown>;
  differences?: DifferenceMap | null | undefined;
}

export function FixedTable({ section, record, differences }: FixedTableProps) {
  const { now } = useListServices();
  const columns = recordsOf(section.columns);
  const rows = recordsOf(section.rows);
  const at = now();
  const label = section.section_label;
  return (
    <div className="lc-fixed">
      {typeof label === "string" && label !== "" && <span className="os-label">{label}</span>}
      <table className="ui-table lc-fixed__table">
        <thead>
          <tr>
            {columns.map((column, index) => (
              <th key={index}>{typeof column.label === "string" ? column.label : ""}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row, place) => (
            <tr key={place}>
              {columns.map((column, index) => {
                const spec = typeof column.key === "string" ? row[column.key] : undefined;
                const key = isRecord(spec) && typeof spec.key === "string" ? spec.key : "";
                const status = key === "" ? null : statusClass(differences?.[key]);
                return (
                  <td key={index} className={status ?? undefined}>
                    {fixedCellText(spec, record, at)}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
