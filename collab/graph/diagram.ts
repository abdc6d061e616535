// The diagram of a record's graph: the record in the centre, one node per
// group, one node per distinct related record, and edges from the centre to
// each group and from each group to its records. A record in two groups is
// one node with two edges.

import type { GraphGroup } from "./decode.ts";

export type DiagramNode =
  | { id: string; kind: "centre"; label: string }
  | { id: string; kind: "group"; label: string; groupKey: string }
  | {
      id: string;
      kind: "record";
      label: string;
      entity: string;
      recordId: string;
      entityLabel: string;
      colour: string;
    };

export interface DiagramEdge {
  id: string;
  source: string;
  target: string;
}

export interface Diagram {
  nodes: DiagramNode[];
  edges: DiagramEdge[];
}

export const CENTRE_ID = "centre";

/** Colours of record nodes, one per entity in the order entities first appear. */
const PALETTE = [
  "#3b82f6",
  "#f59e0b",
  "#10b981",
  "#ef4444",
  "#8b5cf6",
  "#ec4899",
  "#14b8a6",
  "#84cc16",
  "#f97316",
  "#6366f1",
];

export function recordNodeId(entity: string, id: string): string {
  return `record:${entity}:${id}`;
}

export function buildDiagram(centreLabel: string, groups: readonly GraphGroup[]): Diagram {
  const nodes: DiagramNode[] = [{ id: CENTRE_ID, kind: "centre", label: centreLabel }];
  const edges: DiagramEdge[] = [];
  const records = new Set<string>();
  const colours = new Map<string, string>();
  const colourOf = (entity: string): string => {
    let colour = colours.get(entity);
    if (colour === undefined) {
      colour = PALETTE[colours.size % PALETTE.length] ?? "#888888";
      colours.set(entity, colour);
    }
    return colour;
  };
  groups.forEach((group, index) => {
    const groupId = `group:${String(index)}:${group.key}`;
    nodes.push({
      id: groupId,
      kind: "group",
      label: group.label || group.key,
      groupKey: group.key,
    });
    edges.push({ id: `${CENTRE_ID}>${groupId}`, source: CENTRE_ID, target: groupId });
    const linked = new Set<string>();
    for (const row of group.rows) {
      const nodeId = recordNodeId(row.entity, row.id);
      if (!records.has(nodeId)) {
        records.add(nodeId);
        nodes.push({
          id: nodeId,
          kind: "record",
          label: row.document_title,
          entity: row.entity,
          recordId: row.id,
          entityLabel: row.entity_label,
          colour: colourOf(row.entity),
        });
      }
      if (linked.has(nodeId)) continue;
      linked.add(nodeId);
      edges.push({ id: `${groupId}>${nodeId}`, source: groupId, target: nodeId });
    }
  });
  return { nodes, edges };
}

export interface Point {
  x: number;
  y: number;
}

/**
 * Where the layout starts: the centre at the origin, the groups on a circle
 * around it, each record beyond the middle of its groups with a small
 * spiral offset so that no two records start at one place. A start close to
 * the result spares the layout its costly first phase and most rounds.
 */
export function seedPositions(diagram: Diagram): Map<string, Point> {
  const seeds = new Map<string, Point>([[CENTRE_ID, { x: 0, y: 0 }]]);
  const groups = diagram.nodes.filter((node) => node.kind === "group");
  const radius = Math.max(120, groups.length * 20);
  groups.forEach((group, index) => {
    const angle = (2 * Math.PI * index) / groups.length;
    seeds.set(group.id, { x: radius * Math.cos(angle), y: radius * Math.sin(angle) });
  });
  const groupsOf = new Map<string, Point[]>();
  for (const edge of diagram.edges) {
    const from = edge.source === CENTRE_ID ? undefined : seeds.get(edge.source);
    if (from === undefined) continue;
    groupsOf.set(edge.target, [...(groupsOf.get(edge.target) ?? []), from]);
  }
  let placed = 0;
  for (const node of diagram.nodes) {
    if (node.kind !== "record") continue;
    const around = groupsOf.get(node.id) ?? [];
    const count = Math.max(around.length, 1);
    const mid = around.reduce((sum, point) => ({ x: sum.x + point.x, y: sum.y + point.y }), {
      x: 0,
      y: 0,
    });
    const angle = placed * 2.4;
    const step = 8 + (placed % 5) * 6;
    seeds.set(node.id, {
      x: (mid.x / count) * 1.8 + step * Math.cos(angle),
      y: (mid.y / count) * 1.8 + step * Math.sin(angle),
    });
    placed++;
  }
  return seeds;
}
