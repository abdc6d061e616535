// Draws a diagram with cytoscape, laid out by fcose. This module (and the
// two libraries) is loaded only with the diagram view.

import cytoscape, { type Core, type ElementDefinition, type NodeSingular } from "cytoscape";
import fcose from "cytoscape-fcose";
import { seedPositions, type Diagram, type DiagramNode } from "./diagram.ts";

cytoscape.use(fcose);

export interface DiagramHandlers {
  /** A record node was clicked. */
  onOpen: (entity: string, id: string) => void;
  /** The pointer rests on a node (null: on none); `x`, `y` inside the container. */
  onHover: (node: DiagramNode | null, x: number, y: number) => void;
}

const STYLE: cytoscape.StylesheetJson = [
  {
    selector: "node",
    style: {
      width: 14,
      height: 14,
      "background-color": "data(colour)",
      "border-width": 1,
      "border-color": "#ffffff",
    },
  },
  {
    selector: "node[kind = 'centre']",
    style: {
      width: 28,
      height: 28,
      "background-color": "#111827",
      label: "data(label)",
      "font-size": 10,
      "text-valign": "bottom",
      "text-margin-y": 4,
    },
  },
  {
    selector: "node[kind = 'group']",
    style: {
      width: 20,
      height: 20,
      shape: "round-rectangle",
      "background-color": "#6b7280",
      label: "data(label)",
      "font-size": 9,
      "text-valign": "bottom",
      "text-margin-y": 3,
    },
  },
  { selector: "edge", style: { width: 1, "line-color": "#cbd5e1", "curve-style": "haystack" } },
];

function elementsOf(diagram: Diagram): ElementDefinition[] {
  const seeds = seedPositions(diagram);
  const nodes: ElementDefinition[] = diagram.nodes.map((node) => ({
    group: "nodes",
    data: { ...node, colour: node.kind === "record" ? node.colour : "#6b7280" },
    position: { ...(seeds.get(node.id) ?? { x: 0, y: 0 }) },
  }));
  const edges: ElementDefinition[] = diagram.edges.map((edge) => ({ group: "edges", data: edge }));
  return [...nodes, ...edges];
}

/** Draws `diagram` into `container` and lays it out; the caller destroys the answer. */
export function drawDiagram(
  container: HTMLElement,
  diagram: Diagram,
  handlers: DiagramHandlers | null,
): Core {
  const cy = cytoscape({
    container,
    elements: elementsOf(diagram),
    style: STYLE,
    layout: {
      name: "fcose",
      animate: false,
      // From the seeded start (see seedPositions), not a random one: the
      // layout skips its spectral phase and settles in fewer rounds.
      randomize: false,
      quality: "default",
      // The graph is one component of small round nodes: no packing or
      // tiling, and a fifth of the library's rounds (its default 2,500 are
      // for a random start).
      numIter: 500,
      uniformNodeDimensions: true,
      packComponents: false,
      tile: false,
      nodeRepulsion: () => 4500,
      idealEdgeLength: () => 60,
    } as cytoscape.LayoutOptions,
    minZoom: 0.1,
    maxZoom: 4,
  });
  if (handlers !== null) {
    cy.on("tap", "node[kind = 'record']", (event) => {
      const node = (event.target as NodeSingular).data() as DiagramNode;
      if (node.kind === "record") handlers.onOpen(node.entity, node.recordId);
    });
    cy.on("mouseover", "node", (event) => {
      const target = event.target as NodeSingular;
      const { x, y } = target.renderedPosition();
      handlers.onHover(target.data() as DiagramNode, x, y);
    });
    cy.on("mouseout", "node", () => {
      handlers.onHover(null, 0, 0);
    });
    cy.on("pan zoom", () => {
      handlers.onHover(null, 0, 0);
    });
  }
  return cy;
}
