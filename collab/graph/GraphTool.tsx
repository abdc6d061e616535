// The graph tool of a window's drawer: the record's related records as one
// table per group ("Groups"), or as a diagram ("Diagram"). The diagram and
// its layout libraries load the first time "Diagram" is chosen.

import { lazy, Suspense, useEffect, useMemo, useState, useSyncExternalStore } from "react";
import type { ToolContext } from "../windows/tools.ts";
import type { GraphGroup } from "./decode.ts";
import { createGraphStore, type GraphStore } from "./graphStore.ts";
import "./graph.css";

const GraphDiagram = lazy(() => import("./GraphDiagram.tsx"));

type GraphView = "groups" | "diagram";

function useGraphStore(context: ToolContext): GraphStore {
  const { postFetch, graphList } = context;
  const store = useMemo(() => createGraphStore({ postFetch }), [postFetch]);
  // A new list object with the same references is the same list.
  const listKey = JSON.stringify(graphList);
  useEffect(() => {
    store.setList(JSON.parse(listKey) as ToolContext["graphList"]);
  }, [store, listKey]);
  return store;
}

export function GraphTool({ context }: { context: ToolContext }) {
  const store = useGraphStore(context);
  const state = useSyncExternalStore(store.subscribe, store.getState);
  const [view, setView] = useState<GraphView>("groups");

  return (
    <div className="graph-tool">
      <div className="graph-tool__views" role="tablist">
        {(["groups", "diagram"] as const).map((kind) => (
          <button
            key={kind}
            type="button"
            role="tab"
            aria-selected={view === kind}
            data-graph-view={kind}
            className={["os-tag", "graph-tool__view", view === kind ? "is-active" : ""]
              .filter(Boolean)
              .join(" ")}
            onClick={() => {
              setView(kind);
            }}
          >
            {kind === "groups" ? "Groups" : "Diagram"}
          </button>
        ))}
      </div>
      {state.status === "loading" && <div className="graph-tool__note">Loading Graph...</div>}
      {state.status === "empty" && <div className="graph-tool__note">Empty Graph</div>}
      {state.status === "ready" && view === "groups" && (
        <GroupTables groups={state.groups} openRecord={context.openRecord} />
      )}
      {state.status === "ready" && view === "diagram" && (
        <Suspense fallback={<div className="graph-tool__note">Loading Graph...</div>}>
          <GraphDiagram
            groups={state.groups}
            centreLabel="This record"
            openRecord={context.openRecord}
          />
        </Suspense>
      )}
    </div>
  );
}

function GroupTables({
  groups,
  openRecord,
}: {
  groups: readonly GraphGroup[];
  openRecord: ToolContext["openRecord"];
}) {
  return (
    <div className="graph-tool__groups">
      {groups.map((group) => (
        <table key={group.key} className="graph-tool__table" data-graph-group={group.key}>
          <thead>
            <tr>
              <th colSpan={2}>{group.label}</th>
            </tr>
          </thead>
          <tbody>
            {group.rows.map((row) => (
              <tr
                key={`${row.entity}:${row.id}`}
                className="graph-tool__row"
                data-graph-row={`${row.entity}:${row.id}`}
                onClick={() => {
                  openRecord(row.entity, row.id);
                }}
              >
                <td className="graph-tool__entity">{row.entity_label}</td>
                <td>{row.document_title}</td>
              </tr>
            ))}
          </tbody>
        </table>
      ))}
    </div>
  );
}
