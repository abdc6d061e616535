// Search answers mark matched words with `<mark>` (the field search boxes
// also with `<em>`). The marked text is split on exactly those tags and drawn
// as text: nothing in an answer is ever inserted as markup.

export interface HighlightPiece {
  text: string;
  marked: boolean;
}

const NAMED: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', "#39": "'" };

/** Decodes the five named character references and numeric ones; any other stays as typed. */
export function decodeEntities(text: string): string {
  return text.replace(
    /&(amp|lt|gt|quot|#39|#[0-9]{1,7}|#x[0-9a-fA-F]{1,6});/g,
    (whole, name: string) => {
      const named = NAMED[name];
      if (named !== undefined) return named;
      const code = name[1] === "x" ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
      return code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff)
        ? String.fromCodePoint(code)
        : whole;
    },
  );
}

/**
 * The pieces of a highlighted snippet, in order. `tags` are the tag names
 * that mark ("mark", and "em" in field search boxes). Marks do not nest: an
 * opening tag inside a marked piece, or a closing tag outside one, shows as
 * its text; an unclosed mark runs to the end.
 */
export function splitHighlight(
  snippet: string,
  tags: readonly string[] = ["mark"],
): HighlightPiece[] {
  const names = tags.map((tag) => tag.replace(/[^a-z]/gi, "")).filter((tag) => tag !== "");
  if (names.length === 0)
    return snippet === "" ? [] : [{ text: decodeEntities(snippet), marked: false }];
  const pattern = new RegExp(`<(/?)(${names.join("|")})>`, "g");
  const pieces: HighlightPiece[] = [];
  let marked = false;
  let openTag = "";
  let raw = "";
  const flush = () => {
    if (raw !== "") {
      const text = decodeEntities(raw);
      const last = pieces[pieces.length - 1];
      if (last && last.marked === marked) last.text += text;
      else pieces.push({ text, marked });
    }
    raw = "";
  };
  let at = 0;
  for (const match of snippet.matchAll(pattern)) {
    raw += snippet.slice(at, match.index);
    at = match.index + match[0].length;
    const closing = match[1] === "/";
    if (!closing && !marked) {
      flush();
      marked = true;
      openTag = match[2] ?? "";
    } else if (closing && marked && match[2] === openTag) {
      flush();
      marked = false;
    } else {
      raw += match[0];
    }
  }
  raw += snippet.slice(at);
  flush();
  return pieces;
}
