// The sections of a document that show lists and other records: a list
// under a tab (`tab_fragment`), a single card (`card_fragment`) and a fixed
// table over the record's fields (`table_fragment`).

import type { Section } from "../decode/schema.ts";
import type { DifferenceMap } from "../document/rules.ts";
import { FixedTable } from "./FixedTable.tsx";
import { ListSection } from "./ListSection.tsx";
import { SingleCard } from "./SingleCard.tsx";
import "./lists.css";

export interface ListSectionViewProps {
  section: Section;
  record: Record<string, unknown>;
  onChange: (name: string, value: unknown) => void;
  readOnly: boolean;
  differences?: DifferenceMap | null | undefined;
  entity: string;
  /** Off only to measure what memoised cards save. */
  memoRows?: boolean | undefined;
}

/** The section types drawn here. */
export const LIST_SECTION_TYPES: ReadonlySet<string> = new Set([
  "tab_fragment",
  "card_fragment",
  "table_fragment",
]);

export function ListSectionView(props: ListSectionViewProps) {
  switch (props.section.section_type) {
    case "tab_fragment":
      return <ListSection {...props} />;
    case "card_fragment":
      return <SingleCard {...props} />;
    case "table_fragment":
      return <FixedTable {...props} />;
    default:
      return null;
  }
}
