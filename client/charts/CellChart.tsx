// A grid of cells, one column per entry, each cell drawn by its level (empty,
// mid-grey, dark); y labels stacked on the left and a label under each
// column. The cells are plain SVG placed by share of the width and height.

import {
  columnCells,
  columnLabel,
  gridRowsOf,
  type CellColumn,
  type CellLevel,
} from "./cellChart.ts";

export interface CellChartProps {
  columns: readonly CellColumn[];
  /** Cells per column; 12 when absent. */
  gridRows?: number | undefined;
  /** Texts stacked on the left, top to bottom. */
  yLabels?: readonly string[] | undefined;
  /** Height of the cells' area in pixels. */
  height?: number;
}

const LEVEL_FILL: Record<CellLevel, string> = {
  0: "var(--gray-100)",
  1: "var(--gray-400)",
  2: "var(--gray-900)",
};

const LABEL_HEIGHT = 16;

export function CellChart({ columns, gridRows, yLabels = [], height = 132 }: CellChartProps) {
  const rows = gridRowsOf(gridRows);
  const count = Math.max(columns.length, 1);
  return (
    <div
      className="chart-cells"
      style={{ display: "flex", gap: 6, alignItems: "flex-start", fontSize: 10 }}
    >
      {yLabels.length > 0 && (
        <div
          className="chart-cells__y"
          style={{
            display: "flex",
            flexDirection: "column",
            justifyContent: "space-between",
            height,
            color: "var(--gray-500)",
          }}
        >
          {yLabels.map((text, index) => (
            <span key={index}>{text}</span>
          ))}
        </div>
      )}
      <svg
        className="chart-cells__grid"
        width="100%"
        height={height + LABEL_HEIGHT}
        role="img"
        style={{ flex: 1, minWidth: 0 }}
      >
        {columns.map((column, index) => (
          <svg
            key={index}
            className="chart-cells__column"
            x={`${(index / count) * 100}%`}
            y={0}
            width={`${100 / count}%`}
            height={height + LABEL_HEIGHT}
          >
            <svg width="100%" height={height}>
              {columnCells(column.cells, rows).map((level, row) => (
                <rect
                  key={row}
                  data-level={level}
                  x="10%"
                  y={`${(row / rows) * 100}%`}
                  width="80%"
                  height={`${(100 / rows) * 0.8}%`}
                  rx={1}
                  style={{ fill: LEVEL_FILL[level] }}
                />
              ))}
            </svg>
            <text
              x="50%"
              y={height + LABEL_HEIGHT - 4}
              textAnchor="middle"
              style={{ fill: "var(--gray-500)" }}
            >
              {columnLabel(column)}
            </text>
          </svg>
        ))}
      </svg>
    </div>
  );
}
