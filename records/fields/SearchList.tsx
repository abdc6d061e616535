// What the search box and the multi search box share: the hook that owns a
// box's search controller, and the list of hits (`ac__dropdown`) drawn in the
// floating layer next to the input, flipped and shifted to stay inside the
// window.

import {
  autoUpdate,
  flip,
  offset,
  shift,
  size,
  useFloating,
  type Placement,
} from "@floating-ui/react-dom";
import type { UseComboboxPropGetters } from "downshift";
import { Fragment, useEffect, useState, useSyncExternalStore, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import type { HighlightPiece } from "./highlight.ts";
import {
  createSearchController,
  type SearchController,
  type SearchState,
  type SearchTimers,
} from "./searchController.ts";
import {
  hitLayout,
  optionClass,
  type HitLine,
  type ResultsDepth,
  type SearchHit,
  type SearchScope,
} from "./searchHits.ts";

export type RequestFunction = (path: string, body?: unknown) => Promise<unknown>;

/** The controller of one box, made once; the scope and request are read when a search starts. */
export function useSearchController(
  request: RequestFunction,
  scope: SearchScope,
  timers?: SearchTimers,
): [SearchController, SearchState] {
  const [controller] = useState(() =>
    createSearchController({
      source: { request: (body) => request("api/searchMaster", body), scope },
      timers,
    }),
  );
  useEffect(() => {
    controller.setSource({ request: (body) => request("api/searchMaster", body), scope });
  });
  useEffect(
    () => () => {
      controller.dispose();
    },
    [controller],
  );
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  return [controller, state];
}

/**
 * Escape while the list shows closes only the list: the key does not reach
 * the window or overlay around the box, which would close too.
 */
export function keepEscapeInside(shown: boolean) {
  return (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape" && shown) event.stopPropagation();
  };
}

/** A section's `section_layout` as a placement: below and left-aligned by default. */
export function layoutPlacement(layout: unknown): Placement {
  const text = typeof layout === "string" ? layout : "";
  const side = text.startsWith("top") ? "top" : "bottom";
  return text.endsWith("right") ? `${side}-end` : `${side}-start`;
}

function Pieces({ pieces }: { pieces: readonly HighlightPiece[] }) {
  return pieces.map((piece, index) =>
    piece.marked ? (
      <mark key={index}>{piece.text}</mark>
    ) : (
      <Fragment key={index}>{piece.text}</Fragment>
    ),
  );
}

function Lines({ lines }: { lines: readonly HitLine[] }) {
  return lines.map((line, index) => (
    <span key={index} className={line.className}>
      <Pieces pieces={line.pieces} />
    </span>
  ));
}

export interface SearchListProps {
  hits: readonly SearchHit[];
  shown: boolean;
  depth: ResultsDepth;
  highlightedIndex: number;
  getMenuProps: UseComboboxPropGetters<SearchHit>["getMenuProps"];
  getItemProps: UseComboboxPropGetters<SearchHit>["getItemProps"];
  /** The element the list hangs from. */
  anchor: HTMLElement | null;
  placement: Placement;
  entityName?: ((entity: string) => string) | undefined;
}

export function SearchList(props: SearchListProps) {
  const { hits, shown, depth, highlightedIndex, anchor, entityName } = props;
  const { floatingStyles, refs } = useFloating({
    open: shown,
    placement: props.placement,
    strategy: "fixed",
    elements: { reference: anchor },
    whileElementsMounted: autoUpdate,
    middleware: [
      offset(4),
      flip({ padding: 8 }),
      shift({ padding: 8 }),
      size({
        padding: 8,
        apply({ rects, availableHeight, elements }) {
          elements.floating.style.minWidth = `${String(rects.reference.width)}px`;
          elements.floating.style.maxHeight = `${String(Math.max(80, availableHeight))}px`;
        },
      }),
    ],
  });
  const menu = (
    <ul
      {...props.getMenuProps({ ref: refs.setFloating })}
      className={shown ? "ac__dropdown" : "ac__menu--closed"}
      style={shown ? floatingStyles : { display: "none" }}
    >
      {shown &&
        hits.map((hit, index) => {
          const layout = hitLayout(hit, depth, entityName);
          const className = [optionClass(depth), index === highlightedIndex ? "is-active" : ""]
            .filter(Boolean)
            .join(" ");
          return (
            <li key={hit._id} className={className} {...props.getItemProps({ item: hit, index })}>
              {layout.side.length > 0 && (
                <span className="ac__side">
                  <Lines lines={layout.side} />
                </span>
              )}
              <span className="ac__main">
                <Lines lines={layout.main} />
                {layout.tags.length > 0 && (
                  <span className="ac__tags">
                    {layout.tags.map((tag) => (
                      <span key={tag} className="os-tag">
                        {tag}
                      </span>
                    ))}
                  </span>
                )}
              </span>
            </li>
          );
        })}
    </ul>
  );
  return createPortal(menu, document.body);
}
