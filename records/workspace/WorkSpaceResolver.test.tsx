// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { getWorkspace } from "./registry.ts";
import { useWorkSpaceResolver, type WorkSpaceResolverResult } from "./WorkSpaceResolver.ts";
import { mountRoot } from "../../client/testing/reactRoot.ts";

/** A request function whose answers the test hands out. */
function server() {
  const pending: { body: unknown; resolve: (answer: unknown) => void }[] = [];
  const postFetch = vi.fn(
    (_path: string, body?: unknown) =>
      new Promise<unknown>((resolve) => {
        pending.push({ body, resolve });
      }),
  );
  return { postFetch, pending };
}

function mount(postFetch: (path: string, body?: unknown) => Promise<unknown>) {
  const { root } = mountRoot();
  const seen: { current: WorkSpaceResolverResult | null } = { current: null };
  function Window({ documentId }: { documentId: string }) {
    seen.current = useWorkSpaceResolver({ entity: "asset", documentId, postFetch });
    return null;
  }
  const show = (documentId: string) => {
    act(() => {
      root.render(<Window documentId={documentId} />);
    });
  };
  return { root, seen, show };
}

describe("useWorkSpaceResolver", () => {
  it("loads the record, registers it, and follows a change of document", async () => {
    const { postFetch, pending } = server();
    const { root, seen, show } = mount(postFetch);
    show("r1");
    expect(seen.current?.loading).toBe(true);
    expect(getWorkspace("r1")).toBeDefined();

    await act(async () => {
      pending[0]?.resolve({ _id: "r1", a: 1, box_config: { workspaceSchema: {} } });
      await Promise.resolve();
    });
    expect(seen.current).toMatchObject({ loading: false, data: { _id: "r1", a: 1 } });

    act(() => {
      seen.current?.updateField("a", 2);
    });
    expect(seen.current?.hasUnsavedChanges).toBe(true);
    expect(getWorkspace("r1")?.getData()).toMatchObject({ a: 2 });

    show("r2");
    expect(getWorkspace("r1")).toBeUndefined();
    expect(getWorkspace("r2")).toBeDefined();
    expect(pending[pending.length - 1]?.body).toEqual({ document_id: "r2", entity: "asset" });

    act(() => {
      root.unmount();
    });
    expect(getWorkspace("r2")).toBeUndefined();
  });
});
