// @vitest-environment happy-dom

import { act } from "react";
import { describe, expect, it } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { createPresenceStore, type PresencePerson } from "./presence.ts";
import { PresenceProvider, PresenceTags, usePresence } from "./Presence.tsx";

const person = (initials: string, editing = false): PresencePerson => ({
  userId: `u-${initials}`,
  name: `Name ${initials}`,
  initials,
  editing,
});

describe("PresenceTags", () => {
  it.each([
    [[], null, ""],
    [[person("AB")], ["AB"], "Name AB"],
    [
      [person("AB"), person("CD", true), person("EF")],
      ["AB", "CD", "EF"],
      "Name AB\nName CD (editing)\nName EF",
    ],
    [
      [person("AB"), person("CD"), person("EF", true), person("GH"), person("IJ", true)],
      ["AB", "CD", "EF", "+2"],
      "Name AB\nName CD\nName EF (editing)\nName GH\nName IJ (editing)",
    ],
  ])("draws %j as %j", (people, tags, tooltip) => {
    const { container, root } = mountRoot();
    act(() => {
      root.render(<PresenceTags people={people} />);
    });
    const box = container.querySelector(".win__presence");
    if (tags === null) {
      expect(box).toBeNull();
      return;
    }
    const drawn = [...container.querySelectorAll(".win__presence-tag")];
    expect(drawn.map((tag) => tag.textContent)).toEqual(tags);
    expect(box?.getAttribute("title")).toBe(tooltip);
    expect(box?.getAttribute("data-win-action")).toBe("true");
    expect(drawn.filter((tag) => tag.classList.contains("is-editing")).length).toBe(
      people.slice(0, 3).filter((p) => p.editing).length,
    );
  });
});

function Pane({ documentId, dirty }: { documentId: string; dirty: boolean }) {
  return <PresenceTags people={usePresence(documentId, dirty)} />;
}

describe("usePresence", () => {
  it("registers each pane while mounted, reports dirty, and draws the others", () => {
    const sent: [string, unknown][] = [];
    const store = createPresenceStore({
      channel: {
        status: () => "connected",
        subscribe: () => () => undefined,
        emit: (event, payload) => sent.push([event, payload]) > 0,
      },
      currentUserId: () => "u-ME",
    });
    store.start();
    const { container, root } = mountRoot();
    const render = (panes: { dirty: boolean }[]) => {
      act(() => {
        root.render(
          <PresenceProvider store={store}>
            {panes.map((pane, i) => (
              <Pane key={i} documentId="doc-1" dirty={pane.dirty} />
            ))}
          </PresenceProvider>,
        );
      });
    };

    render([{ dirty: false }, { dirty: false }]);
    act(() => {
      store.receive({ docId: "doc-1", people: [person("ME"), person("AB", true)] });
    });
    expect(
      [...container.querySelectorAll(".win__presence-tag")].map((tag) => tag.textContent),
    ).toEqual(["AB", "AB"]);

    render([{ dirty: true }, { dirty: true }]);
    render([{ dirty: true }]);
    render([]);
    expect(sent).toEqual([
      ["presence:open", { docId: "doc-1", dirty: false }],
      ["presence:dirty", { docId: "doc-1", dirty: true }],
      ["presence:close", { docId: "doc-1" }],
    ]);
  });
});
