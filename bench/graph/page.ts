// The graph benchmark, run inside the app's own page: the graph tool's
// diagram (the real node and edge building, cytoscape with fcose as the tool
// draws it) and a peer of d3-force (link, many-body and centre forces, 300
// ticks) with the same nodes and edges drawn on a canvas by hand, side by
// side in one stage. Each run goes from the groups' data to the first frame
// that shows the drawing: the clock stops in a message posted once the
// frame's drawing is done, which the web view handles after that frame's
// rendering update.

import {
  forceCenter,
  forceLink,
  forceManyBody,
  forceSimulation,
  type SimulationLinkDatum,
  type SimulationNodeDatum,
} from "d3-force";
import type { GraphGroup } from "../../collab/graph/decode.ts";
import { buildDiagram } from "../../collab/graph/diagram.ts";
import { drawDiagram } from "../../collab/graph/drawDiagram.ts";

interface Run {
  ms: number;
  /** The diagram only: until laid out, before drawing. */
  layoutMs?: number;
  nodes: number;
  edges: number;
}

const GROUPS = 12;
const RECORDS = 487;
const IN_TWO = 200;
const ENTITIES = ["company", "contact", "order", "location", "staff"];
const SIZE = 600;

/** One centre, 12 groups, 487 records of which 200 sit in two groups: 500 nodes, 699 edges. */
function graphData(): GraphGroup[] {
  const groups: GraphGroup[] = Array.from({ length: GROUPS }, (_, g) => ({
    key: `group-${String(g)}`,
    label: `Group ${String(g)}`,
    rows: [],
  }));
  for (let r = 0; r < RECORDS; r++) {
    const entity = ENTITIES[r % ENTITIES.length] ?? "company";
    const row = {
      entity,
      id: `r${String(r)}`,
      entity_label: entity,
      document_title: `Record ${String(r)}`,
    };
    groups[r % GROUPS]?.rows.push(row);
    if (r < IN_TWO) groups[(r + 5) % GROUPS]?.rows.push(row);
  }
  return groups;
}

const stage = document.createElement("div");
stage.style.cssText = `position:fixed;inset:0;z-index:10000;background:#fff;display:flex;gap:8px;`;
document.body.append(stage);
const box = () => {
  const element = document.createElement("div");
  element.style.cssText = `position:relative;width:${String(SIZE)}px;height:${String(SIZE)}px;`;
  stage.append(element);
  return element;
};
const diagramBox = box();
const peerBox = box();

/** Resolves with the time since `start` in a message posted once the current frame is drawn. */
function afterFrame(start: number): Promise<number> {
  return new Promise((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      done(performance.now() - start);
    };
    channel.port2.postMessage(null);
  });
}

async function runDiagram(groups: GraphGroup[]): Promise<Run> {
  const container = document.createElement("div");
  container.style.cssText = "position:absolute;inset:0;";
  diagramBox.replaceChildren(container);
  const start = performance.now();
  const diagram = buildDiagram("This record", groups);
  const cy = drawDiagram(container, diagram, null);
  const laidOut = performance.now() - start;
  // cytoscape draws in its own animation-frame loop and reports each drawing.
  const ms = await new Promise<number>((done) => {
    cy.one("render", () => {
      void afterFrame(start).then(done);
    });
  });
  const counts = { nodes: cy.nodes().length, edges: cy.edges().length };
  cy.destroy();
  return { ms, layoutMs: laidOut, ...counts };
}

interface PeerNode extends SimulationNodeDatum {
  id: string;
  colour: string;
}

async function runPeer(groups: GraphGroup[]): Promise<Run> {
  const canvas = document.createElement("canvas");
  const ratio = window.devicePixelRatio || 1;
  canvas.width = SIZE * ratio;
  canvas.height = SIZE * ratio;
  canvas.style.cssText = `width:${String(SIZE)}px;height:${String(SIZE)}px;`;
  peerBox.replaceChildren(canvas);
  const start = performance.now();
  const diagram = buildDiagram("This record", groups);
  const nodes: PeerNode[] = diagram.nodes.map((node) => ({
    id: node.id,
    colour: node.kind === "record" ? node.colour : node.kind === "group" ? "#6b7280" : "#111827",
  }));
  const links: SimulationLinkDatum<PeerNode>[] = diagram.edges.map((edge) => ({
    source: edge.source,
    target: edge.target,
  }));
  const simulation = forceSimulation(nodes)
    .force(
      "link",
      forceLink<PeerNode, SimulationLinkDatum<PeerNode>>(links).id((node) => node.id),
    )
    .force("charge", forceManyBody())
    .force("center", forceCenter(0, 0))
    .stop();
  simulation.tick(300);
  return new Promise((done) => {
    requestAnimationFrame(() => {
      const context = canvas.getContext("2d");
      if (!context) throw new Error("no 2d context");
      let minX = Infinity;
      let minY = Infinity;
      let maxX = -Infinity;
      let maxY = -Infinity;
      for (const node of nodes) {
        minX = Math.min(minX, node.x ?? 0);
        maxX = Math.max(maxX, node.x ?? 0);
        minY = Math.min(minY, node.y ?? 0);
        maxY = Math.max(maxY, node.y ?? 0);
      }
      const scale = (SIZE - 40) / Math.max(maxX - minX, maxY - minY, 1);
      const at = (node: PeerNode) => [
        (20 + ((node.x ?? 0) - minX) * scale) * ratio,
        (20 + ((node.y ?? 0) - minY) * scale) * ratio,
      ] as const;
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.strokeStyle = "#cbd5e1";
      context.lineWidth = ratio;
      context.beginPath();
      for (const link of links) {
        const [x1, y1] = at(link.source as PeerNode);
        const [x2, y2] = at(link.target as PeerNode);
        context.moveTo(x1, y1);
        context.lineTo(x2, y2);
      }
      context.stroke();
      for (const node of nodes) {
        const [x, y] = at(node);
        context.fillStyle = node.colour;
        context.beginPath();
        context.arc(x, y, 7 * ratio, 0, Math.PI * 2);
        context.fill();
      }
      void afterFrame(start).then((ms) => {
        done({ ms, nodes: nodes.length, edges: links.length });
      });
    });
  });
}

const groups = graphData();
declare global {
  interface Window {
    __graphBench?: {
      run: (kind: "diagram" | "peer") => Promise<Run>;
    };
  }
}
window.__graphBench = {
  run: (kind) => (kind === "diagram" ? runDiagram(groups) : runPeer(groups)),
};
