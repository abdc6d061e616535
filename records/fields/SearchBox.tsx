// The search box: a text input that searches records as the user types and
// offers the hits in a list; picking one makes it the value. A typed text is
// never a choice: typing reports null at once. Other views (the reminder and
// sharing panes, the lookup's filters) use it on its own.

import { useCombobox, type UseComboboxStateChangeOptions } from "downshift";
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
  pickedText,
  recordId,
  type ResultsDepth,
  type SearchHit,
  type SearchRecord,
} from "./searchHits.ts";

export interface SearchBoxProps {
  /** The session's request function. */
  request: RequestFunction;
  entity?: string | undefined;
  parentId?: string | null | undefined;
  tags?: readonly string[] | undefined;
  value: SearchRecord | null;
  onChange: (value: SearchRecord | null) => void;
  /** The field of the value the box shows; `document_title` by default. */
  displayKey?: string | undefined;
  placeholder?: string | undefined;
  resultsDepth?: ResultsDepth | undefined;
  onOpen?: ((record: SearchRecord) => void) | undefined;
  onNew?: (() => void) | undefined;
  inputClass?: string | undefined;
  disabled?: boolean | undefined;
  disabledPlaceholder?: string | undefined;
  /** Where the list opens, as a section's `section_layout`. */
  layout?: string | undefined;
  /** An entity's display name (depth 3 shows it). */
  entityName?: ((entity: string) => string) | undefined;
  ariaLabel?: string | undefined;
  /** The input's id, for a label outside the box. */
  inputId?: string | undefined;
  timers?: SearchTimers | undefined;
}

const { InputChange, ItemClick, InputKeyDownEnter, InputBlur } = useCombobox.stateChangeTypes;

/** Leaving the box never picks the highlighted hit: only a press or Enter does. */
function keepOnBlur(
  state: { selectedItem: SearchHit | null; inputValue: string },
  { type, changes }: UseComboboxStateChangeOptions<SearchHit>,
) {
  return type === InputBlur
    ? { ...changes, selectedItem: state.selectedItem, inputValue: state.inputValue }
    : changes;
}

/** Marks "no report of ours is waiting to come back as the value". */
const NONE = Symbol("none");

export function SearchBox(props: SearchBoxProps) {
  const {
    value,
    onChange,
    displayKey = "document_title",
    placeholder = "Search…",
    resultsDepth = 1,
    inputClass = "sw-input",
    disabled = false,
    disabledPlaceholder,
  } = props;
  const [text, setText] = useState(() => displayText(value, displayKey));
  // The text follows outside changes of the value; a value this box reported
  // (null while typing, a picked hit) leaves the text as it is.
  const [seen, setSeen] = useState<unknown>(value);
  const [own, setOwn] = useState<unknown>(NONE);
  if (value !== seen) {
    setSeen(value);
    setOwn(NONE);
    if (value !== own) setText(displayText(value, displayKey));
  }

  const [controller, search] = useSearchController(
    props.request,
    { entity: props.entity, parentId: props.parentId, tags: props.tags },
    props.timers,
  );
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  const shown = !disabled && search.open && search.hits.length > 0;

  const report = (next: SearchRecord | null) => {
    setOwn(next);
    onChange(next);
  };

  const combobox = useCombobox<SearchHit>({
    items: [...search.hits],
    itemToString: (hit) => (hit ? pickedText(hit, displayKey) : ""),
    itemToKey: (hit) => hit?._id,
    ...(props.inputId === undefined ? {} : { inputId: props.inputId }),
    inputValue: text,
    isOpen: shown,
    selectedItem: null,
    stateReducer: keepOnBlur,
    onStateChange(changes) {
      if (changes.type === InputChange) {
        const typed = changes.inputValue ?? "";
        setText(typed);
        if (value !== null) report(null);
        controller.schedule(typed);
      } else if (
        (changes.type === ItemClick || changes.type === InputKeyDownEnter) &&
        changes.selectedItem
      ) {
        const hit = changes.selectedItem;
        controller.pick();
        setText(pickedText(hit, displayKey));
        report(hit.raw);
      } else if (changes.isOpen === false) {
        controller.close();
      } else if (changes.isOpen === true) {
        controller.open();
      }
    },
  });

  const id = recordId(value);
  return (
    <div className="ac">
      <div className="ac__row" ref={setAnchor}>
        <input
          {...combobox.getInputProps({
            disabled,
            onFocus: () => {
              controller.schedule(text);
            },
            onKeyDown: keepEscapeInside(shown),
            ...(props.ariaLabel === undefined ? {} : { "aria-label": props.ariaLabel }),
          })}
          className={disabled ? `${inputClass} sw-input-readonly` : inputClass}
          placeholder={
            disabled && disabledPlaceholder !== undefined ? disabledPlaceholder : placeholder
          }
          aria-busy={search.searching}
          autoComplete="off"
          spellCheck={false}
        />
        {props.onOpen && id !== "" && value && (
          <button
            type="button"
            className="os-btn ac__btn ac__open"
            title="Open"
            aria-label="Open"
            onClick={() => {
              props.onOpen?.(value);
            }}
          >
            ↗
          </button>
        )}
        {props.onNew && id === "" && (
          <button
            type="button"
            className="os-btn ac__btn ac__new"
            title="New"
            aria-label="New"
            disabled={disabled}
            onClick={() => {
              props.onNew?.();
            }}
          >
            +
          </button>
        )}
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
    </div>
  );
}
