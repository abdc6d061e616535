// The diagram view of the graph tool (loaded on first use): pan, wheel
// zoom, "Fit", a tooltip per node, and a click on a record opens it.

import { useEffect, useMemo, useRef, useState } from "react";
import type { Core } from "cytoscape";
import type { GraphGroup } from "./decode.ts";
import { buildDiagram, type DiagramNode } from "./diagram.ts";
import { drawDiagram } from "./drawDiagram.ts";

export interface GraphDiagramProps {
  groups: readonly GraphGroup[];
  centreLabel: string;
  openRecord: (entity: string, id: string) => void;
}

interface Tip {
  node: DiagramNode;
  x: number;
  y: number;
}

export default function GraphDiagram({ groups, centreLabel, openRecord }: GraphDiagramProps) {
  const canvas = useRef<HTMLDivElement>(null);
  const cy = useRef<Core | null>(null);
  const open = useRef(openRecord);
  useEffect(() => {
    open.current = openRecord;
  }, [openRecord]);
  const [tip, setTip] = useState<Tip | null>(null);
  const diagram = useMemo(() => buildDiagram(centreLabel, groups), [centreLabel, groups]);

  useEffect(() => {
    const container = canvas.current;
    if (!container) return;
    const drawn = drawDiagram(container, diagram, {
      onOpen: (entity, id) => {
        open.current(entity, id);
      },
      onHover: (node, x, y) => {
        setTip(node === null ? null : { node, x, y });
      },
    });
    cy.current = drawn;
    return () => {
      cy.current = null;
      drawn.destroy();
    };
  }, [diagram]);

  return (
    <div className="graph-diagram" data-testid="graph-diagram">
      <button
        type="button"
        className="os-btn graph-diagram__fit"
        onClick={() => {
          cy.current?.fit(undefined, 20);
        }}
      >
        Fit
      </button>
      <div className="graph-diagram__canvas" ref={canvas} />
      {tip !== null && (
        <div className="graph-diagram__tip" style={{ left: tip.x + 12, top: tip.y + 12 }}>
          {tip.node.kind === "record" ? (
            <>
              <div>{tip.node.entityLabel}</div>
              <div>{tip.node.label}</div>
            </>
          ) : (
            <div>{tip.node.label}</div>
          )}
        </div>
      )}
    </div>
  );
}
