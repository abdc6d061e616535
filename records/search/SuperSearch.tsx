// The search field of the main top bar: the bar with its magnifier and input,
// and under it, while the panel shows, the hits of the latest search (or the
// commands of a query starting with ">"). The rules live in superSearch.ts;
// this view wires the input's keys, the presses outside and the rows.

import {
  memo,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type KeyboardEvent,
  type Ref,
} from "react";
import { createPortal } from "react-dom";
import { anchoredStyle, type AnchoredStyle } from "../../client/ui/anchored.ts";
import type { SearchHit } from "../decode/searchHits.ts";
import { hitDisplay } from "./hitDisplay.ts";
import { Highlighted } from "./Highlighted.tsx";
import {
  createSuperSearch,
  NO_RESULTS_TEXT,
  panelShows,
  searchItems,
  type SearchCommand,
  type SearchTimers,
} from "./superSearch.ts";

/** What the shell may do with the search: put the focus in it (its text selected). */
export interface SearchFocus {
  focus: () => void;
}

export interface SuperSearchProps {
  /** Searches records by the query as typed. */
  search: (query: string) => Promise<SearchHit[]>;
  /** Opens a chosen hit. */
  openHit: (hit: SearchHit) => void;
  /** Display names of entities (the session's `entityMap`). */
  entityMap: Readonly<Record<string, string>>;
  /** The commands matching the text after ">". */
  listCommands?: ((text: string) => readonly SearchCommand[]) | undefined;
  /** For the shell's keyboard shortcut that focuses the search. */
  focusRef?: Ref<SearchFocus> | undefined;
  timers?: SearchTimers | undefined;
}

const windowTimers: SearchTimers = {
  setTimeout: (run, ms) => window.setTimeout(run, ms),
  clearTimeout: (handle) => {
    window.clearTimeout(handle as number);
  },
};

const RESULTS_ID = "super-srch-results";
/** The gap between the bar and its panel. */
const PANEL_GAP_PX = 4;
const rowId = (index: number) => `super-srch-row-${String(index)}`;

function MagnifierIcon() {
  return (
    <svg
      className="super-srch-bar__icon"
      width={13}
      height={13}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.6}
      strokeLinecap="round"
      aria-hidden
    >
      <circle cx="7" cy="7" r="4.5" />
      <path d="M10.5 10.5 14 14" />
    </svg>
  );
}

interface HitRowProps {
  hit: SearchHit;
  entityMap: Readonly<Record<string, string>>;
}

/** One hit; drawn again only when the hit or the entity names change. */
export const HitRow = memo(function HitRow({ hit, entityMap }: HitRowProps) {
  const shown = hitDisplay(hit, entityMap);
  return (
    <>
      <div className="srch-result__left">
        <div className="srch-result__entity">{shown.entity}</div>
        <div className="srch-result__number">
          <Highlighted pieces={shown.number} />
        </div>
      </div>
      <div className="srch-result__right">
        <div className="srch-result__title">
          <Highlighted pieces={shown.title} />
        </div>
        {shown.subTitle && (
          <div className="srch-result__sub">
            <Highlighted pieces={shown.subTitle} />
          </div>
        )}
        {shown.description && (
          <div className="srch-result__desc">
            <Highlighted pieces={shown.description} />
          </div>
        )}
        {shown.passage && (
          <div className="srch-result__passage">
            <Highlighted pieces={shown.passage} />
          </div>
        )}
        {shown.tags.length > 0 && (
          <div className="srch-result__tags">
            {shown.tags.map((tag, index) => (
              <span className="os-tag" key={index}>
                {tag}
              </span>
            ))}
          </div>
        )}
      </div>
    </>
  );
});

function CommandRow({ command }: { command: SearchCommand }) {
  return (
    <>
      <span className="srch-command__title">{command.title}</span>
      {command.shortcut !== undefined && (
        <kbd className="srch-command__key">{command.shortcut}</kbd>
      )}
    </>
  );
}

export function SuperSearch({
  search,
  openHit,
  entityMap,
  listCommands,
  focusRef,
  timers = windowTimers,
}: SuperSearchProps) {
  const [store] = useState(() => createSuperSearch({ search, openHit, listCommands, timers }));
  useLayoutEffect(() => {
    store.setHandlers({ search, openHit, listCommands });
  }, [store, search, openHit, listCommands]);
  useEffect(
    () => () => {
      store.dispose();
    },
    [store],
  );
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const rootRef = useRef<HTMLDivElement>(null);
  const ownInput = useRef<HTMLInputElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const items = searchItems(state);
  const shows = panelShows(state);

  // The panel lives in the page's float layer (the bar's stacking context
  // would hold it under the toasts and counter lists), placed under the bar.
  const [place, setPlace] = useState<AnchoredStyle | null>(null);
  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!shows || !root) return;
    const measure = () => {
      setPlace(anchoredStyle(root.getBoundingClientRect(), "bottom", "left", PANEL_GAP_PX));
    };
    measure();
    window.addEventListener("resize", measure);
    return () => {
      window.removeEventListener("resize", measure);
    };
  }, [shows]);

  // A press outside the bar and its panel closes the panel; query and hits stay.
  useEffect(() => {
    if (!state.open) return;
    const onPress = (event: MouseEvent) => {
      const target = event.target instanceof Node ? event.target : null;
      const inside = [rootRef.current, panelRef.current].some(
        (part) => part !== null && target !== null && part.contains(target),
      );
      if (!inside) store.pressOutside();
    };
    document.addEventListener("mousedown", onPress, true);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
    };
  }, [state.open, store]);

  // Keeps the row the arrow keys reached in view.
  useEffect(() => {
    if (state.active < 0) return;
    const row = panelRef.current?.querySelector(`#${rowId(state.active)}`);
    if (row && "scrollIntoView" in row) row.scrollIntoView({ block: "nearest" });
  }, [state.active]);

  const choose = (index?: number) => {
    if (store.choose(index)) ownInput.current?.blur();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "Escape":
        event.preventDefault();
        // Handled here: the overlays' window-wide Escape must not see it too.
        event.stopPropagation();
        if (store.escape() === "leave") event.currentTarget.blur();
        break;
      case "ArrowDown":
      case "ArrowUp":
        event.preventDefault();
        store.move(event.key === "ArrowDown" ? 1 : -1);
        break;
      case "Enter":
        event.preventDefault();
        choose();
        break;
    }
  };

  useImperativeHandle(
    focusRef,
    () => ({
      focus: () => {
        ownInput.current?.focus();
        ownInput.current?.select();
      },
    }),
    [],
  );

  return (
    <div className="super-srch" ref={rootRef} data-no-drag>
      <label className="super-srch-bar">
        <MagnifierIcon />
        <input
          ref={ownInput}
          className="super-srch-input"
          type="text"
          placeholder="Search"
          aria-label="Search records"
          role="combobox"
          aria-expanded={shows}
          aria-controls={RESULTS_ID}
          aria-autocomplete="list"
          aria-activedescendant={state.active >= 0 && shows ? rowId(state.active) : undefined}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          spellCheck={false}
          value={state.query}
          onChange={(event) => {
            store.type(event.target.value);
          }}
          onFocus={() => {
            store.focus();
          }}
          onKeyDown={onKeyDown}
        />
      </label>
      {shows &&
        createPortal(
          <div
            className="super-srch-results"
            id={RESULTS_ID}
            role="listbox"
            ref={panelRef}
            style={place ?? { visibility: "hidden" }}
          >
            {items.length === 0 ? (
              <div className="srch-empty">{NO_RESULTS_TEXT}</div>
            ) : (
              items.map((item, index) => (
                <div
                  // By place: a new answer fills the rows already drawn in place
                  // instead of removing them and drawing new ones.
                  key={index}
                  id={rowId(index)}
                  role="option"
                  aria-selected={index === state.active}
                  className={[
                    "srch-result",
                    item.kind === "command" ? "srch-result--command" : "",
                    index === state.active ? "is-active" : "",
                  ]
                    .filter(Boolean)
                    .join(" ")}
                  // Pressing keeps the focus in the input until the choice runs.
                  onMouseDown={(event) => {
                    event.preventDefault();
                  }}
                  onClick={() => {
                    choose(index);
                  }}
                >
                  {item.kind === "hit" ? (
                    <HitRow hit={item.hit} entityMap={entityMap} />
                  ) : (
                    <CommandRow command={item.command} />
                  )}
                </div>
              ))
            )}
          </div>,
          document.body,
        )}
    </div>
  );
}
