// A select field, single or multiple choice. The trigger shows the chosen
// label (or one tag per chosen value); the option list opens in a pop-over
// placed by `section_layout` that flips and shifts to stay inside the window
// and follows scrolling. Keys: Enter or Space opens, the arrows move, Enter
// picks, Escape closes; the focus never leaves the trigger. Multiple choice
// keeps the list open while picking.

import { autoUpdate, flip, offset, shift, size, useFloating } from "@floating-ui/react-dom";
import { useSelect, type UseSelectState, type UseSelectStateChangeOptions } from "downshift";
import { useCallback, useMemo, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { SelectOption } from "../config/types.ts";
import { FieldShell, fieldKey, isLocked } from "./FieldShell.tsx";
import {
  isSelected,
  optionKey,
  popoverPlacement,
  selectedValues,
  selectOptions,
  toggleOption,
  valueLabel,
} from "./select.ts";
import type { FieldEditorProps } from "./types.ts";

const { ItemClick, ToggleButtonKeyDownEnter, ToggleButtonKeyDownSpaceButton, ToggleButtonBlur } =
  useSelect.stateChangeTypes;

export function SelectField(props: FieldEditorProps) {
  const { section, value, onChange, globalSelects } = props;
  const multi = section.section_select_multi === true;
  const locked = isLocked(props);
  const options = useMemo(() => selectOptions(section, globalSelects), [section, globalSelects]);
  const selected = selectedValues(value, multi);
  const key = fieldKey(section);

  const tags =
    selected.length === 0 ? null : multi ? (
      selected.map((entry, index) => (
        <span key={index} className="os-tag sf__tag">
          {valueLabel(options, entry)}
        </span>
      ))
    ) : (
      <span className="sf__label">{valueLabel(options, selected[0])}</span>
    );

  if (locked) {
    return (
      <FieldShell section={section}>
        <div className="sw-input sw-readonly sf sf--readonly">
          {tags ?? <span className="sf__placeholder">—</span>}
        </div>
      </FieldShell>
    );
  }
  return (
    <FieldShell section={section}>
      <SelectControl
        label={typeof section.section_label === "string" ? section.section_label : ""}
        layout={section.section_layout}
        options={options}
        selected={selected}
        multi={multi}
        tags={tags}
        onPick={(option) => {
          onChange(key, multi ? toggleOption(selected, option) : option.select_value);
        }}
        onClear={() => {
          onChange(key, multi ? [] : "");
        }}
      />
    </FieldShell>
  );
}

function SelectControl({
  label,
  layout,
  options,
  selected,
  multi,
  tags,
  onPick,
  onClear,
}: {
  label: string;
  layout: unknown;
  options: SelectOption[];
  selected: unknown[];
  multi: boolean;
  tags: ReactNode;
  onPick: (option: SelectOption) => void;
  onClear: () => void;
}) {
  const single = multi ? null : (options.find((option) => isSelected(selected, option)) ?? null);
  const stateReducer = useCallback(
    (
      state: UseSelectState<SelectOption>,
      { type, changes }: UseSelectStateChangeOptions<SelectOption>,
    ): Partial<UseSelectState<SelectOption>> => {
      // Leaving the trigger closes the list without picking what the pointer was over.
      if (type === ToggleButtonBlur) return { ...changes, selectedItem: state.selectedItem };
      if (
        multi &&
        (type === ItemClick ||
          type === ToggleButtonKeyDownEnter ||
          type === ToggleButtonKeyDownSpaceButton)
      ) {
        return { ...changes, isOpen: true, highlightedIndex: state.highlightedIndex };
      }
      return changes;
    },
    [multi],
  );
  const { isOpen, highlightedIndex, getToggleButtonProps, getMenuProps, getItemProps } =
    useSelect<SelectOption>({
      items: options,
      itemToString: (option) => option?.select_label ?? "",
      selectedItem: single,
      stateReducer,
      onStateChange: ({ type, selectedItem }) => {
        if (selectedItem === undefined || selectedItem === null) return;
        if (
          type === ItemClick ||
          type === ToggleButtonKeyDownEnter ||
          type === ToggleButtonKeyDownSpaceButton
        ) {
          onPick(selectedItem);
        }
      },
    });

  const { refs, floatingStyles } = useFloating({
    open: isOpen,
    placement: popoverPlacement(layout),
    strategy: "fixed",
    middleware: [
      offset(4),
      flip({ padding: 8 }),
      shift({ padding: 8 }),
      size({
        padding: 8,
        apply({ availableHeight, rects, elements }) {
          elements.floating.style.maxHeight = `${Math.max(120, availableHeight)}px`;
          elements.floating.style.minWidth = `${rects.reference.width}px`;
        },
      }),
    ],
    whileElementsMounted: autoUpdate,
  });
  // Positioned (and following scrolls) only while open.
  const setMenu = useCallback(
    (node: HTMLUListElement | null) => {
      refs.setFloating(isOpen ? node : null);
    },
    [refs, isOpen],
  );

  const chosen = selected.length > 0;
  return (
    <div className="sf">
      <div
        className="sw-input sf__trigger"
        data-value={multi ? undefined : optionKey(selected[0])}
        {...getToggleButtonProps({
          ref: refs.setReference,
          "aria-label": label === "" ? undefined : label,
          onKeyDown: (event: KeyboardEvent) => {
            // Escape closes the list only, not the overlay or window around it.
            if (event.key === "Escape" && isOpen) event.stopPropagation();
          },
        })}
      >
        {tags ?? <span className="sf__placeholder">—</span>}
      </div>
      {chosen && (
        <button
          type="button"
          className="sf__clear"
          aria-label="Clear"
          title="Clear"
          onClick={onClear}
        >
          ×
        </button>
      )}
      {createPortal(
        <ul
          className="os-popover sf__popover"
          {...getMenuProps({ ref: setMenu })}
          style={isOpen ? floatingStyles : { display: "none" }}
        >
          {isOpen &&
            options.map((option, index) => {
              const on = isSelected(selected, option);
              return (
                <li
                  key={index}
                  className={[
                    "os-popover-option",
                    on ? "os-popover-option--selected" : "",
                    index === highlightedIndex ? "os-popover-option--highlighted" : "",
                  ]
                    .filter(Boolean)
                    .join(" ")}
                  {...getItemProps({ item: option, index })}
                >
                  <span className="sf__option-label">{option.select_label}</span>
                  {multi && on && (
                    <span className="sf__check" aria-hidden="true">
                      ✓
                    </span>
                  )}
                </li>
              );
            })}
        </ul>,
        document.body,
      )}
    </div>
  );
}
