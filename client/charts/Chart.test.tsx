// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it } from "vitest";
import { mountRoot } from "../testing/reactRoot.ts";
import { Chart, loadCharts } from "./Chart.tsx";

const MONTHS = [
  { label: "Jan", value: 80, a: 10, b: 30 },
  { label: "Feb", value: 90, a: 20, b: 5 },
  { label: "Mar", value: 97, a: 15, b: 15 },
];

describe("Chart", () => {
  it.each([
    ["line", { data: MONTHS, target: 95 }],
    ["radar", { data: MONTHS }],
    ["bar", { data: MONTHS, target: 50 }],
    ["stack", { data: MONTHS, keys: ["a", { key: "b", label: "B" }] }],
    ["tree", { data: [{ name: "Big", value: 300 }, { value: 100 }, { name: "None", value: 0 }] }],
    ["bar_os", { bars: [1, 3, 2], height: 40 }],
  ])("draws a %s chart as SVG at once, with nothing animated", async (type, settings) => {
    await loadCharts();
    const { container, root } = mountRoot();
    await act(async () => {
      root.render(<Chart type={type} settings={settings} width={600} />);
      await loadCharts();
    });
    const box = container.querySelector(`[data-chart-type="${type}"]`);
    expect(box?.querySelector("svg")).not.toBeNull();
    // Nothing is left to draw later: no animated element and no transition running.
    expect(box?.querySelector("animate, animateTransform")).toBeNull();
    const shapes = box?.querySelectorAll("path, rect, polygon") ?? [];
    expect(shapes.length).toBeGreaterThan(0);
  });

  it("draws the treemap's positive items only, each inset with rounded corners", async () => {
    await loadCharts();
    const { container, root } = mountRoot();
    await act(async () => {
      root.render(
        <Chart
          type="tree"
          settings={{ data: [{ name: "Big", value: 300 }, { value: 100 }, { value: 0 }] }}
          width={600}
        />,
      );
      await loadCharts();
    });
    const tiles = [...container.querySelectorAll('rect[rx="8"]')];
    expect(tiles).toHaveLength(2);
    expect([...container.querySelectorAll("text")].map((t) => t.textContent)).toContain("Big");
  });

  it("draws nothing for a type it does not know", () => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(<Chart type="pie" settings={{}} width={300} />);
    });
    expect(container.innerHTML).toBe("");
  });
});
