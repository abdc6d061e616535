import { describe, expect, it } from "vitest";
import { decodeEntities, splitHighlight } from "./highlight.ts";
import { createSearchSequence } from "./searchSequence.ts";

describe("splitHighlight", () => {
  it.each([
    ["plain", "no marks", [{ text: "no marks", marked: false }]],
    [
      "marks",
      "a <mark>Smith</mark> & co",
      [
        { text: "a ", marked: false },
        { text: "Smith", marked: true },
        { text: " & co", marked: false },
      ],
    ],
    [
      "entities decoded after splitting",
      "&lt;mark&gt;x&lt;/mark&gt; <mark>&amp;&#39;&#x41;&#66;</mark>",
      [
        { text: "<mark>x</mark> ", marked: false },
        { text: "&'AB", marked: true },
      ],
    ],
    [
      "other markup stays text",
      '<img src=x onerror="alert(1)"><script>x</script>',
      [{ text: '<img src=x onerror="alert(1)"><script>x</script>', marked: false }],
    ],
    [
      "nested and stray tags",
      "</mark>a<mark>b<mark>c</mark>d</mark>",
      [
        { text: "</mark>a", marked: false },
        { text: "b<mark>c", marked: true },
        { text: "d</mark>", marked: false },
      ],
    ],
    [
      "unclosed",
      "a<mark>b",
      [
        { text: "a", marked: false },
        { text: "b", marked: true },
      ],
    ],
    [
      "tags are exact",
      "<MARK>a</MARK><mark class=x>b",
      [{ text: "<MARK>a</MARK><mark class=x>b", marked: false }],
    ],
  ])("%s", (_name, snippet, pieces) => {
    expect(splitHighlight(snippet)).toEqual(pieces);
  });

  it("marks with em only where asked", () => {
    expect(splitHighlight("<em>a</em>")).toEqual([{ text: "<em>a</em>", marked: false }]);
    expect(splitHighlight("<em>a</em><mark>b</mark>", ["mark", "em"])).toEqual([
      { text: "ab", marked: true },
    ]);
  });

  it("leaves unknown and out-of-range references as typed", () => {
    expect(decodeEntities("&nbsp; &#0; &#xD800; &#1114112;")).toBe(
      "&nbsp; &#0; &#xD800; &#1114112;",
    );
  });
});

describe("createSearchSequence", () => {
  it("keeps only the latest search current, and none after a cancel", () => {
    const sequence = createSearchSequence();
    const first = sequence.start();
    const second = sequence.start();
    expect([first(), second()]).toEqual([false, true]);
    sequence.cancel();
    expect(second()).toBe(false);
  });
});
