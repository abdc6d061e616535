// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { testToolContext } from "../windows/testing.ts";
import { ShareForm, ShareTool } from "./ShareTool.tsx";
import { createShareStore } from "./shareStore.ts";

const LINK = { documentId: "o1", entity: "order", documentTitle: "Order 7" };
const ADA = { _id: "s1", document_title: "Ada Park" };

/** Lets the pending answers and the search list's placement settle. */
async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

async function renderForm(linkEdit: () => Promise<unknown>) {
  const postFetch = vi.fn((path: string) =>
    path === "api/linkEdit" ? linkEdit() : Promise.resolve({ link_docs: [] }),
  );
  const store = createShareStore({ link: LINK, postFetch });
  store.start();
  const { container, root } = mountRoot();
  act(() => {
    root.render(<ShareForm store={store} postFetch={postFetch} />);
  });
  await settle();
  const send = () =>
    [...container.querySelectorAll("button")].find((b) => /^Send/.test(b.textContent));
  const message = () => container.querySelector<HTMLInputElement>(".share-tool__message");
  return { container, store, postFetch, send, message };
}

describe("ShareForm", () => {
  it("disables Send with no pick and while sending, and clears the form once sent", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const { store, send, container } = await renderForm(
      () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    );
    expect(send()?.disabled).toBe(true);
    act(() => {
      store.setPicks([ADA]);
    });
    expect(container.textContent).toContain("Ada Park");
    expect(send()?.disabled).toBe(false);
    await settle();
    act(() => {
      send()?.click();
    });
    expect(send()?.textContent).toBe("Sending…");
    expect(send()?.disabled).toBe(true);
    await act(async () => {
      answer({ link_docs: [] });
      await Promise.resolve();
    });
    await settle();
    expect(send()?.textContent).toBe("Send");
    expect(send()?.disabled).toBe(true);
    expect(container.textContent).not.toContain("Ada Park");
  });

  it("sends on Enter in the message", async () => {
    const { store, message, postFetch } = await renderForm(() => Promise.resolve({}));
    act(() => {
      store.setPicks([ADA]);
      store.setMessage("look");
    });
    await settle();
    act(() => {
      message()?.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    await settle();
    expect(postFetch).toHaveBeenCalledWith("api/linkEdit", expect.anything());
  });
});

describe("ShareTool", () => {
  it("shows Loading…, then the history's table or empty", async () => {
    let answer: (value: unknown) => void = () => undefined;
    const postFetch = vi.fn(
      () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    );
    const { container, root } = mountRoot();
    act(() => {
      root.render(<ShareTool context={testToolContext({ postFetch, linksCtx: LINK })} />);
    });
    await settle();
    expect(container.textContent).toContain("Loading…");
    await act(async () => {
      answer({
        link_docs: [
          {
            _id: "l1",
            link_user: { user_full_name: "Ada Park" },
            created_date: new Date(Date.now() - 3 * 60 * 1000).toISOString(),
            created_by: { user_full_name: "Bo" },
          },
        ],
      });
      await Promise.resolve();
    });
    await settle();
    const cells = [...container.querySelectorAll('tr[data-link-id="l1"] td')].map(
      (cell) => cell.textContent,
    );
    expect(cells).toEqual(["Ada Park", "3 mins", "", "Bo"]);
    expect([...container.querySelectorAll("th")].map((th) => th.textContent)).toEqual([
      "Sent To",
      "Sent",
      "Opened",
      "Sent By",
    ]);
  });
});
