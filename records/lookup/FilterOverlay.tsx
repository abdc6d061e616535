// The filter overlay: a panel at the right edge over a backdrop, editing a
// working copy of the filter document (fields by kind, the sort boxes with
// their direction) until "Apply" sends it or "Clear" removes every filter.
// Escape or a click on the backdrop closes it and drops the copy.

import { useState } from "react";
import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import type { FilterDoc, FilterFieldDef } from "../config/types.ts";
import {
  dateRangeInputs,
  dateRangeValue,
  flipSortDirection,
  setFilterField,
  SORT_KEY,
  sortDirectionOf,
  toggleSortChoice,
} from "./filterDraft.ts";
import { useEscape } from "../../client/ui/useEscape.ts";
import { ChevronIcon } from "./icons.tsx";
import { DateRangeFilter } from "../fields/DateRangeFilter.tsx";
import type { Section } from "../decode/schema.ts";
import { FieldEditor } from "../fields/FieldEditor.tsx";
import { AutocompleteFilter } from "./AutocompleteFilter.tsx";

function text(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  if (value !== null && typeof value === "object") {
    const title = (value as Record<string, unknown>).document_title;
    if (typeof title === "string") return title;
  }
  return "";
}

export function FilterOverlay({ onClose }: { onClose: () => void }) {
  const store = useConfigStore();
  const filterDoc = useConfigSelector((s) => s.filterDoc);
  const fields = useConfigSelector((s) => s.tableFilters);
  const sortings = useConfigSelector((s) => s.tableSortings);
  // The working copy: made when the overlay opens, dropped when it closes.
  const [draft, setDraft] = useState<FilterDoc>(() => ({ ...filterDoc }));

  useEscape(onClose);

  const chosenSort = draft[SORT_KEY];
  const direction = sortDirectionOf(draft);

  return (
    <div
      className="lk-filter"
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div className="lk-filter__panel" role="dialog" aria-label="Filter">
        <div className="lk-filter__actions">
          <button
            type="button"
            className="os-btn os-bg--dark lk-filter__apply"
            onClick={() => {
              void store.applyFilter(draft);
              onClose();
            }}
          >
            Apply
          </button>
          <button
            type="button"
            className="os-btn lk-filter__clear"
            onClick={() => {
              setDraft({});
              void store.clearFilter();
              onClose();
            }}
          >
            Clear
          </button>
        </div>
        <div className="lk-filter__body">
          {fields.map((field, index) => (
            <FilterField
              key={typeof field.section_key === "string" ? field.section_key : `label-${index}`}
              field={field}
              draft={draft}
              onChange={(key, value) => {
                setDraft((current) => setFilterField(current, key, value));
              }}
            />
          ))}
          {sortings.length > 0 && (
            <>
              <div className="lk-filter__label lk-filter__full">SORT</div>
              {sortings.map((sorting) => {
                const selected = chosenSort === sorting.sort_key;
                return (
                  <div
                    key={sorting.sort_key}
                    className={selected ? "sort-option sort-option--selected" : "sort-option"}
                    role="button"
                    tabIndex={0}
                    onClick={() => {
                      setDraft((current) => toggleSortChoice(current, sorting.sort_key));
                    }}
                  >
                    <span>{sorting.sort_label}</span>
                    {selected && (
                      <button
                        type="button"
                        className="os-btn sort-option__dir"
                        onClick={(event) => {
                          event.stopPropagation();
                          setDraft((current) => flipSortDirection(current));
                        }}
                      >
                        {direction === 1 ? "ASC" : "DESC"}
                        <ChevronIcon direction={direction === 1 ? "up" : "down"} />
                      </button>
                    )}
                  </div>
                );
              })}
            </>
          )}
        </div>
      </div>
    </div>
  );
}

function FilterField({
  field,
  draft,
  onChange,
}: {
  field: FilterFieldDef;
  draft: FilterDoc;
  onChange: (key: string, value: unknown) => void;
}) {
  const globalSelects = useConfigSelector((s) => s.globalSelects);
  if (field.type === "section") {
    return <div className="lk-filter__label lk-filter__full">{text(field.label)}</div>;
  }
  const key = field.section_key;
  if (typeof key !== "string" || key === "") return null;
  const label = text(field.section_label);
  const span = field.section_span === 1 ? "lk-filter__half" : "lk-filter__full";
  const value = draft[key];
  const id = `lk-filter-${key}`;

  let editor;
  switch (field.section_type) {
    case "select_fragment":
    case "url_fragment":
    case "number_fragment":
    case "toggle_fragment": {
      // The field editors of the document view, over the working copy.
      const section: Section = {
        ...field,
        section_type: field.section_type,
        section_key: key,
        section_label: label,
      };
      return (
        <div className={`lk-filter__field ${span}`}>
          <FieldEditor
            section={section}
            value={value}
            onChange={onChange}
            record={draft}
            readOnly={false}
            globalSelects={globalSelects}
          />
        </div>
      );
    }
    case "date_range_fragment":
      return (
        <DateRangeFilter
          label={label}
          className={span}
          days={dateRangeInputs(value)}
          onChange={(from, to) => {
            onChange(key, dateRangeValue(from, to));
          }}
        />
      );
    case "autocomplete_fragment":
      editor = (
        <AutocompleteFilter
          id={id}
          field={field}
          value={value}
          onChange={(next) => {
            onChange(key, next);
          }}
        />
      );
      break;
    default:
      // Text, and the kinds whose own editors come later (autocomplete).
      editor = (
        <input
          id={id}
          className="os-input"
          value={text(value)}
          onChange={(event) => {
            onChange(key, event.target.value);
          }}
        />
      );
  }
  return (
    <div className={`lk-filter__field ${span}`}>
      <label className="lk-filter__name" htmlFor={id}>
        {label}
      </label>
      {editor}
    </div>
  );
}
