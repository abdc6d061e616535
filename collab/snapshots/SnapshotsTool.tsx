// The snapshots tool of the window drawer: the record's saved states, newest
// first, page by page, led by "Since Last Save" (the current state against
// the newest snapshot). A row opens its snapshot window.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { useShellBridge } from "../../client/shell-bridge/ShellBridgeProvider.tsx";
import { createPagedList, type PagedList } from "../notes/pagedList.ts";
import { Pager } from "../notes/Pager.tsx";
import type { ToolContext, ToolEntry } from "../windows/tools.ts";
import { readSnapshotPage, type SnapshotEntry } from "./snapshotList.ts";
import { authorOf, takenAt } from "./snapshotText.ts";
import "./snapshots.css";

export function SnapshotsTool({ context }: { context: ToolContext }) {
  const { documentId, postFetch } = context;
  const list = useMemo(
    () =>
      createPagedList<SnapshotEntry>({
        fetchPage:
          documentId === null
            ? null
            : async (page) =>
                readSnapshotPage(
                  await postFetch("api/snapshotsFetch", { document_id: documentId, page }),
                  page,
                ),
      }),
    [documentId, postFetch],
  );
  useEffect(() => {
    list.start();
    return () => {
      list.close();
    };
  }, [list]);
  return <SnapshotRows list={list} context={context} />;
}

function SnapshotRows({ list, context }: { list: PagedList<SnapshotEntry>; context: ToolContext }) {
  const state = useSyncExternalStore(list.subscribe, list.getState);
  const bridge = useShellBridge();
  const { documentId, entity } = context;
  let content;
  if (state.loading) content = <div className="tool-empty">Loading…</div>;
  else if (state.items.length === 0) content = <div className="tool-empty">No snapshots yet</div>;
  else {
    content = (
      <table className="snapshots-tool__table">
        <tbody>
          <tr
            className="snapshots-tool__row snapshots-tool__row--live"
            data-snapshot-row="live"
            onClick={() => {
              if (documentId !== null && entity !== null) {
                void bridge.openLiveSnapshotWindow?.(documentId, entity);
              }
            }}
          >
            <td colSpan={2}>Since Last Save</td>
          </tr>
          {state.items.map((entry) => (
            <tr
              key={entry.id}
              className="snapshots-tool__row"
              data-snapshot-row={entry.id}
              onClick={() => {
                void bridge.openSnapshotWindow?.(entry.id, entry.createdDate);
              }}
            >
              <td className="snapshots-tool__when">{takenAt(entry.createdDate, " - ")}</td>
              <td>{authorOf(entry.createdBy)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    );
  }
  return (
    <div className="snapshots-tool">
      <div className="snapshots-tool__list">{content}</div>
      <Pager
        page={state.page}
        pages={state.pages}
        onPage={(page) => {
          void list.load(page);
        }}
      />
    </div>
  );
}

export const snapshotsTool: ToolEntry = {
  key: "snapshots",
  side: "left",
  render: (context) => <SnapshotsTool context={context} />,
};
