// The multi search box: the search box's input and list, but its text is only
// the query. A picked hit joins the list of chosen records (never twice by
// `_id`), shown under the box as chips; pressing a chip removes it.

import { useCombobox } from "downshift";
import { useState } from "react";
import {
  keepEscapeInside,
  useSearchController,
  layoutPlacement,
  SearchList,
  type RequestFunction,
} from "./SearchList.tsx";
import type { SearchTimers } from "./searchController.ts";
import {
  displayText,
  recordId,
  type ResultsDepth,
  type SearchHit,
  type SearchRecord,
  withRecord,
} from "./searchHits.ts";

export interface MultiSearchBoxProps {
  request: RequestFunction;
  entity?: string | undefined;
  parentId?: string | null | undefined;
  value: readonly SearchRecord[];
  onChange: (value: SearchRecord[]) => void;
  displayKey?: string | undefined;
  placeholder?: string | undefined;
  resultsDepth?: ResultsDepth | undefined;
  inputClass?: string | undefined;
  layout?: string | undefined;
  entityName?: ((entity: string) => string) | undefined;
  ariaLabel?: string | undefined;
  timers?: SearchTimers | undefined;
}

const { InputChange, ItemClick, InputKeyDownEnter, InputBlur } = useCombobox.stateChangeTypes;

export function MultiSearchBox(props: MultiSearchBoxProps) {
  const {
    value,
    onChange,
    displayKey = "document_title",
    placeholder = "Search…",
    resultsDepth = 1,
    inputClass = "sw-input",
  } = props;
  const [text, setText] = useState("");
  const [controller, search] = useSearchController(
    props.request,
    { entity: props.entity, parentId: props.parentId },
    props.timers,
  );
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const shown = search.open && search.hits.length > 0;

  const combobox = useCombobox<SearchHit>({
    items: [...search.hits],
    itemToString: () => "",
    itemToKey: (hit) => hit?._id,
    inputValue: text,
    isOpen: shown,
    selectedItem: null,
    stateReducer: (state, { type, changes }) =>
      type === InputBlur ? { ...changes, selectedItem: state.selectedItem } : changes,
    onStateChange(changes) {
      if (changes.type === InputChange) {
        const typed = changes.inputValue ?? "";
        setText(typed);
        controller.schedule(typed);
      } else if (
        (changes.type === ItemClick || changes.type === InputKeyDownEnter) &&
        changes.selectedItem
      ) {
        controller.pick();
        setText("");
        onChange(withRecord(value, changes.selectedItem.raw));
      } else if (changes.isOpen === false) {
        controller.close();
      } else if (changes.isOpen === true) {
        controller.open();
      }
    },
  });

  return (
    <div className="ac ac--multi">
      <div className="ac__row" ref={setAnchor}>
        <input
          {...combobox.getInputProps({
            onFocus: () => {
              controller.schedule(text);
            },
            onKeyDown: keepEscapeInside(shown),
            ...(props.ariaLabel === undefined ? {} : { "aria-label": props.ariaLabel }),
          })}
          className={inputClass}
          placeholder={placeholder}
          aria-busy={search.searching}
          autoComplete="off"
          spellCheck={false}
        />
      </div>
      <SearchList
        hits={search.hits}
        shown={shown}
        depth={resultsDepth}
        highlightedIndex={combobox.highlightedIndex}
        getMenuProps={combobox.getMenuProps}
        getItemProps={combobox.getItemProps}
        anchor={anchor}
        placement={layoutPlacement(props.layout)}
        entityName={props.entityName}
      />
      {value.length > 0 && (
        <div className="sw-chips">
          {value.map((record, index) => (
            <button
              key={recordId(record) || index}
              type="button"
              className="os-btn os-btn-alt"
              title="Remove"
              onClick={() => {
                onChange(value.filter((_, at) => at !== index));
              }}
            >
              {displayText(record, displayKey)}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
