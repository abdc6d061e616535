import { describe, expect, it } from "vitest";
import { dragAction, type DragAction, type DragPress } from "./dragRegion.ts";

describe("dragAction", () => {
  it.each<[DragPress, DragAction]>([
    [{ button: 0, detail: 1, onControl: false }, "start_dragging"],
    [{ button: 0, detail: 2, onControl: false }, "toggle_maximize"],
    [{ button: 0, detail: 1, onControl: true }, null],
    [{ button: 0, detail: 2, onControl: true }, null],
    [{ button: 2, detail: 1, onControl: false }, null],
    [{ button: 1, detail: 1, onControl: false }, null],
  ])("%j asks for %s", (press, action) => {
    expect(dragAction(press)).toBe(action);
  });
});
