// Highlight pieces drawn as text: marked pieces inside `mark`, the rest as
// plain text nodes. Nothing is ever inserted as markup.

import type { HighlightPiece } from "./hitDisplay.ts";

export function Highlighted({ pieces }: { pieces: readonly HighlightPiece[] }) {
  return pieces.map((piece, index) =>
    piece.marked ? <mark key={index}>{piece.text}</mark> : piece.text,
  );
}
