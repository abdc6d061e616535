// The sections of a document that show lists and other records: a list
// under a tab (`tab_fragment`), a single card (`card_fragment`) and a fixed
// table over the record's fields (`table_fragment`).

import { FixedTable } from "./FixedTable.tsx";
import { ListSection, type ListSectionProps } from "./ListSection.tsx";
import { SingleCard } from "./SingleCard.tsx";
import "./lists.css";

/** What every section kind here takes. */
export type ListSectionViewProps = ListSectionProps;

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
