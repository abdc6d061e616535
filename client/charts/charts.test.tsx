// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it } from "vitest";
import { mountRoot } from "../testing/reactRoot.ts";
import { BarStrip } from "./BarStrip.tsx";
import { CellChart } from "./CellChart.tsx";

describe("BarStrip", () => {
  it("draws a bar per value over its track, with the axis texts at both ends", () => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(<BarStrip bars={[4, 2]} height={40} showTrack xStart="Jan 1" xEnd="Feb 9" />);
    });
    const bars = [...container.querySelectorAll(".chart-bar-strip__bar")];
    expect(bars.map((bar) => bar.getAttribute("height"))).toEqual(["40", "20"]);
    expect(bars.map((bar) => bar.getAttribute("y"))).toEqual(["0", "20"]);
    expect(container.querySelectorAll(".chart-bar-strip__track")).toHaveLength(2);
    const texts = [...container.querySelectorAll("text")].map((t) => t.textContent);
    expect(texts).toEqual(["Jan 1", "Feb 9"]);
  });

  it("draws no track unless asked", () => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(<BarStrip bars={[1]} />);
    });
    expect(container.querySelector(".chart-bar-strip__track")).toBeNull();
    expect(container.querySelector("text")).toBeNull();
  });
});

describe("CellChart", () => {
  it("draws each column's cells in order with its upper-case label", () => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(
        <CellChart
          columns={[{ cells: [2, 1, 2], label: "mar" }, { month: "apr" }]}
          gridRows={4}
          yLabels={["Mon", "Sun"]}
        />,
      );
    });
    const columns = [...container.querySelectorAll(".chart-cells__column")];
    const levels = columns.map((column) =>
      [...column.querySelectorAll("rect")].map((rect) => rect.getAttribute("data-level")),
    );
    expect(levels).toEqual([
      ["0", "1", "2", "2"],
      ["0", "0", "0", "0"],
    ]);
    expect(columns.map((column) => column.querySelector("text")?.textContent)).toEqual([
      "MAR",
      "APR",
    ]);
    expect(container.querySelector(".chart-cells__y")?.textContent).toBe("MonSun");
  });
});
