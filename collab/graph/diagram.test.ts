import { describe, expect, it } from "vitest";
import type { GraphGroup } from "./decode.ts";
import { buildDiagram, CENTRE_ID, recordNodeId, seedPositions } from "./diagram.ts";

const row = (entity: string, id: string) => ({
  entity,
  id,
  entity_label: entity,
  document_title: `${entity} ${id}`,
});

const groups: GraphGroup[] = [
  { key: "contacts", label: "Contacts", rows: [row("contact", "a"), row("contact", "b")] },
  { key: "crew", label: "Crew", rows: [row("contact", "b"), row("staff", "s"), row("staff", "s")] },
];

describe("buildDiagram", () => {
  const diagram = buildDiagram("This record", groups);
  const edgesTo = (id: string) => diagram.edges.filter((edge) => edge.target === id);

  it("has the centre, one node per group and one per distinct record", () => {
    expect(diagram.nodes.map((node) => node.kind)).toEqual([
      "centre",
      "group",
      "record",
      "record",
      "group",
      "record",
    ]);
  });

  it("makes a record in two groups one node with an edge from each group", () => {
    const b = recordNodeId("contact", "b");
    expect(diagram.nodes.filter((node) => node.id === b)).toHaveLength(1);
    expect(edgesTo(b).map((edge) => edge.source)).toEqual([
      diagram.nodes[1]?.id,
      diagram.nodes[4]?.id,
    ]);
  });

  it("links the centre to each group and each group to its records once", () => {
    const groupIds = diagram.nodes.filter((n) => n.kind === "group").map((n) => n.id);
    for (const id of groupIds) expect(edgesTo(id).map((e) => e.source)).toEqual([CENTRE_ID]);
    expect(edgesTo(recordNodeId("staff", "s"))).toHaveLength(1);
    expect(diagram.edges).toHaveLength(2 + 2 + 2);
    expect(new Set(diagram.edges.map((e) => e.id)).size).toBe(diagram.edges.length);
  });

  it("colours records by entity", () => {
    const colour = (id: string) => {
      const node = diagram.nodes.find((n) => n.id === id);
      return node?.kind === "record" ? node.colour : undefined;
    };
    expect(colour(recordNodeId("contact", "a"))).toBe(colour(recordNodeId("contact", "b")));
    expect(colour(recordNodeId("staff", "s"))).not.toBe(colour(recordNodeId("contact", "a")));
  });
});

describe("seedPositions", () => {
  it("places every node, no two at one place", () => {
    const many: GraphGroup[] = Array.from({ length: 4 }, (_, g) => ({
      key: `g${String(g)}`,
      label: `G${String(g)}`,
      rows: Array.from({ length: 30 }, (_, r) => row("contact", String(g * 20 + r))),
    }));
    const diagram = buildDiagram("This record", many);
    const seeds = seedPositions(diagram);
    expect(seeds.size).toBe(diagram.nodes.length);
    const places = new Set([...seeds.values()].map((p) => `${p.x.toFixed(3)},${p.y.toFixed(3)}`));
    expect(places.size).toBe(diagram.nodes.length);
  });
});
