// The autocomplete filter of the filter overlay: a search box over the
// filter's entity whose value is the chosen record, which the server reads
// by its `_id`. An applied filter comes back as the record's summary, so the
// box shows its title again when the overlay reopens.

import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import type { FilterFieldDef } from "../config/types.ts";
import { chosenRecord } from "../fields/autocomplete.ts";
import { SearchBox } from "../fields/SearchBox.tsx";
import { resultsDepth } from "../fields/searchHits.ts";

export function AutocompleteFilter({
  id,
  field,
  value,
  onChange,
}: {
  id: string;
  field: FilterFieldDef;
  value: unknown;
  onChange: (value: unknown) => void;
}) {
  const { postFetch } = useConfigStore();
  const entityMap = useConfigSelector((state) => state.entityMap);
  const entity = typeof field.section_entity === "string" ? field.section_entity : undefined;
  return (
    <SearchBox
      request={postFetch}
      entity={entity}
      value={chosenRecord(value)}
      onChange={onChange}
      inputId={id}
      inputClass="os-input"
      resultsDepth={resultsDepth(field.section_results_depth)}
      entityName={(name) => entityMap[name] ?? name}
    />
  );
}
