// How many times list cards were drawn: read by the list benchmark and the
// tests that check a keystroke draws one card.

let count = 0;

/** Called once per drawn card. */
export function noteCardRender(): void {
  count += 1;
}

export function cardRenderCount(): number {
  return count;
}
