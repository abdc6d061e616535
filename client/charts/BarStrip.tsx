// A strip of thin bars, each as high as its share of the largest value, with
// an optional grey track behind each bar and two axis texts under the strip.
// Plain SVG: the bars are placed by share of the width, so the strip fills
// its container without measuring it.

import { barFractions, barPosition } from "./barStrip.ts";

export interface BarStripProps {
  bars: readonly unknown[];
  /** Height of the bars' area in pixels. */
  height?: number;
  /** Width of one bar in pixels. */
  barWidth?: number;
  /** Pixels between bars; when absent the bars spread evenly across the width. */
  gap?: number;
  /** A grey full-height track behind each bar. */
  showTrack?: boolean;
  /** Axis text under the strip's left end. */
  xStart?: string | undefined;
  /** Axis text under the strip's right end. */
  xEnd?: string | undefined;
}

const LABEL_HEIGHT = 18;

export function BarStrip({
  bars,
  height = 80,
  barWidth = 3,
  gap,
  showTrack = false,
  xStart,
  xEnd,
}: BarStripProps) {
  const fractions = barFractions(bars);
  const labelled = Boolean(xStart) || Boolean(xEnd);
  const total = height + (labelled ? LABEL_HEIGHT : 0);
  return (
    <svg
      className="chart-bar-strip"
      width="100%"
      height={total}
      role="img"
      data-bars={fractions.length}
    >
      {fractions.map((fraction, index) => {
        const { percent, px } = barPosition(index, fractions.length, barWidth, gap);
        const barHeight = fraction * height;
        return (
          <g key={index} transform={`translate(${px} 0)`}>
            {showTrack && (
              <rect
                className="chart-bar-strip__track"
                x={`${percent}%`}
                y={0}
                width={barWidth}
                height={height}
                style={{ fill: "var(--gray-100)" }}
              />
            )}
            <rect
              className="chart-bar-strip__bar"
              x={`${percent}%`}
              y={height - barHeight}
              width={barWidth}
              height={barHeight}
              style={{ fill: "var(--gray-900)" }}
            />
          </g>
        );
      })}
      {labelled && (
        <g className="chart-bar-strip__axis" style={{ fill: "var(--gray-500)", fontSize: 10 }}>
          {xStart && (
            <text x={0} y={total - 4} textAnchor="start">
              {xStart}
            </text>
          )}
          {xEnd && (
            <text x="100%" y={total - 4} textAnchor="end">
              {xEnd}
            </text>
          )}
        </g>
      )}
    </svg>
  );
}
