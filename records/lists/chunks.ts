// The runs of consecutive cards a long card list is drawn in. Each run is one
// box whose layout and paint the page skips while it is far from the view
// (`content-visibility: auto`), so a list of 1,000 cards costs the page a few
// dozen boxes, not 1,000, when the list is first drawn, on every key typed into
// a card and on every frame.
//
// A card that moves to another run is drawn anew (it gets a new parent), so a
// run keeps its rows from one list to the next: rows added at either end or in
// the middle join the run beside them, removed rows leave theirs, and only a
// run grown past twice its size splits.

/** The rows of a run, by their keys, in list order. */
export interface Chunk {
  /** Stable for as long as the run keeps any of its rows. */
  id: number;
  keys: string[];
}

/** Rows a new run is cut to; a run splits when it holds more than twice as many. */
export const CHUNK_ROWS = 25;

export interface ChunkPlanner {
  /** The runs of `keys` (the list's row keys in order), keeping each known row in its run where the order allows. */
  plan(keys: readonly string[]): Chunk[];
}

export function createChunkPlanner(size: number = CHUNK_ROWS): ChunkPlanner {
  let runOf = new Map<string, number>();
  let nextId = 0;

  return {
    plan(keys) {
      // 1. Runs in list order. A known row goes back to its run unless that run is already behind
      //    (rows moved): then it starts a new one. A new row joins the run on its left, or at the
      //    start of the list the run of the first known row.
      const chunks: Chunk[] = [];
      const used = new Set<number>();
      const start = (id: number | undefined, key: string) => {
        const fresh = id === undefined || used.has(id) ? nextId++ : id;
        used.add(fresh);
        chunks.push({ id: fresh, keys: [key] });
      };
      for (const key of keys) {
        const id = runOf.get(key);
        const last = chunks[chunks.length - 1];
        if (last && (id === undefined || id === last.id)) last.keys.push(key);
        else
          start(
            id ?? keys.map((other) => runOf.get(other)).find((known) => known !== undefined),
            key,
          );
      }
      // 2. Runs grown past twice the size split into runs of `size`; the first part keeps the id.
      const sized: Chunk[] = [];
      for (const chunk of chunks) {
        if (chunk.keys.length <= size * 2) {
          sized.push(chunk);
          continue;
        }
        for (let start = 0; start < chunk.keys.length; start += size) {
          const part = chunk.keys.slice(start, start + size);
          sized.push({ id: start === 0 ? chunk.id : nextId++, keys: part });
        }
      }
      runOf = new Map();
      for (const chunk of sized) for (const key of chunk.keys) runOf.set(key, chunk.id);
      return sized;
    },
  };
}
