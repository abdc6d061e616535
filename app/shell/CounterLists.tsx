// The bottom bar's counters with the one slot for an open counter list: a
// click on a counter opens its list (closing any other), a second click
// closes it. The list sits in a pop-over above the bar's right end; Escape
// or a press outside it and outside its counter closes it, as does choosing
// a row, which opens that row's record. The rows come from counterLists.ts.

import { useEffect, useRef, useState, type RefObject } from "react";
import type { OpenBox } from "../../client/shell-bridge/index.ts";
import { counterButtons, toggleList, type CounterList, type Counts } from "./bars.ts";
import {
  COUNTER_LIST_PATHS,
  counterRows,
  linkCountOf,
  type CounterRow,
  type EntityNames,
} from "./counterLists.ts";
import "./counterLists.css";

export interface CounterListsProps {
  counts: Counts;
  postFetch: (path: string, body?: unknown) => Promise<unknown>;
  entityMap: EntityNames;
  /** Opens a chosen row's record. */
  openBox: OpenBox;
  setLinkCount: (count: number) => void;
}

type Loaded = { list: CounterList; rows: CounterRow[] } | null;

function Row({ row, onChoose }: { row: CounterRow; onChoose: (row: CounterRow) => void }) {
  return (
    <button
      type="button"
      className="counter-list__row"
      data-counter-row={row.key}
      data-document-id={row.documentId}
      onClick={() => {
        onChoose(row);
      }}
    >
      <span className="counter-list__head">
        <span className="counter-list__title">
          {row.tag !== "" && <span className="os-tag counter-list__tag">{row.tag}</span>}
        </span>
        {row.side !== "" && <span className="counter-list__side">{row.side}</span>}
      </span>
      <span className="counter-list__text">{row.text}</span>
    </button>
  );
}

function Popover({
  list,
  loaded,
  onChoose,
  box,
}: {
  list: CounterList;
  loaded: Loaded;
  onChoose: (row: CounterRow) => void;
  box: RefObject<HTMLDivElement | null>;
}) {
  let content;
  if (loaded === null || loaded.list !== list) {
    content = <div className="tool-empty">Loading…</div>;
  } else if (loaded.rows.length === 0) {
    content = <div className="tool-empty">Nothing Here</div>;
  } else {
    content = loaded.rows.map((row) => <Row key={row.key} row={row} onChoose={onChoose} />);
  }
  return (
    <div className="counter-list" ref={box} data-counter-list={list} role="dialog" data-no-drag="">
      {content}
    </div>
  );
}

export function CounterLists({
  counts,
  postFetch,
  entityMap,
  openBox,
  setLinkCount,
}: CounterListsProps) {
  const [openList, setOpen] = useState<CounterList | null>(null);
  const [loaded, setLoaded] = useState<Loaded>(null);
  // Every change of the open list forgets the rows shown before.
  const setOpenList = (next: CounterList | null) => {
    setOpen(next);
    setLoaded(null);
  };
  const box = useRef<HTMLDivElement>(null);
  const buttons = counterButtons(counts);

  // Each list loads when it opens and forgets its rows when it closes; an
  // answer that comes after its list closed is dropped.
  useEffect(() => {
    if (openList === null) return;
    let live = true;
    postFetch(COUNTER_LIST_PATHS[openList]).then(
      (answer) => {
        if (live)
          setLoaded({ list: openList, rows: counterRows(openList, answer, entityMap, new Date()) });
      },
      () => {
        if (live) setLoaded({ list: openList, rows: [] });
      },
    );
    return () => {
      live = false;
    };
    // The rows are read with the names known when the list opened.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [openList, postFetch]);

  useEffect(() => {
    if (openList === null) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        setOpen(null);
        setLoaded(null);
      }
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target;
      if (!(target instanceof Node)) return;
      if (box.current?.contains(target) === true) return;
      const counter = target instanceof Element ? target.closest("[data-counter]") : null;
      if (counter?.getAttribute("data-counter") === openList) return;
      setOpen(null);
      setLoaded(null);
    };
    document.addEventListener("keydown", onKey);
    document.addEventListener("pointerdown", onPress);
    return () => {
      document.removeEventListener("keydown", onKey);
      document.removeEventListener("pointerdown", onPress);
    };
  }, [openList]);

  const choose = (row: CounterRow) => {
    setOpenList(null);
    openBox(row.entity, row.documentId, { extra: row.raw });
    if (row.linkId !== null) {
      postFetch("api/linkSeen", { link_id: row.linkId }).then(
        (answer) => {
          const count = linkCountOf(answer);
          if (count !== null) setLinkCount(count);
        },
        () => undefined,
      );
    }
  };

  return (
    <div className="bar__group bar__group--gap">
      {buttons.map((button) => (
        <button
          key={button.list}
          type="button"
          className={[
            "os-btn",
            "os-counter",
            `os-counter--${button.tone}`,
            openList === button.list ? "is-open" : "",
          ]
            .join(" ")
            .trim()}
          data-testid={`counter-${button.list}`}
          data-counter={button.list}
          onClick={() => {
            setOpenList(toggleList(openList, button.list));
          }}
        >
          {button.label}
        </button>
      ))}
      {openList !== null && <Popover list={openList} loaded={loaded} onChoose={choose} box={box} />}
    </div>
  );
}
