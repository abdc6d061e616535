// A list a tool shows page by page (notes, snapshots): the latest page
// request wins, answers after the tool closed are dropped, and a failed load
// leaves what was shown. No React: the tools' views subscribe to it.

export interface PageAnswer<T> {
  items: T[];
  page: number;
  pages: number;
}

export interface PagedState<T> {
  items: readonly T[];
  loading: boolean;
  /** Zero-based. */
  page: number;
  pages: number;
}

export interface PagedList<T> {
  getState: () => PagedState<T>;
  subscribe: (listener: () => void) => () => void;
  /** The tool opened (again): loads page 0. */
  start: () => void;
  /** Asks for a page; only the answer to the latest request is shown. */
  load: (page: number) => Promise<void>;
  /** Shows an answer got elsewhere (a post's first page) and drops pending loads. */
  show: (answer: PageAnswer<T>) => void;
  /** The tool closed: answers still to come change nothing. */
  close: () => void;
}

export interface PagedListOptions<T> {
  /** Null: no record to list (the empty state, no request). */
  fetchPage: ((page: number) => Promise<PageAnswer<T>>) | null;
}

export function createPagedList<T>({ fetchPage }: PagedListOptions<T>): PagedList<T> {
  let state: PagedState<T> = { items: [], loading: fetchPage !== null, page: 0, pages: 1 };
  let requests = 0;
  let open = false;
  const isOpen = () => open;
  const listeners = new Set<() => void>();

  function set(next: Partial<PagedState<T>>) {
    state = { ...state, ...next };
    for (const listener of [...listeners]) listener();
  }

  const list: PagedList<T> = {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      open = true;
      void list.load(0);
    },
    async load(page) {
      if (!isOpen()) return;
      if (fetchPage === null) {
        set({ loading: false });
        return;
      }
      requests += 1;
      const own = requests;
      set({ loading: true });
      try {
        const answer = await fetchPage(page);
        if (!isOpen() || own !== requests) return;
        set({ items: answer.items, page: answer.page, pages: answer.pages, loading: false });
      } catch {
        // The request client has shown the failure; the shown page stays.
        if (isOpen() && own === requests) set({ loading: false });
      }
    },
    show(answer) {
      if (!isOpen()) return;
      requests += 1;
      set({ items: answer.items, page: answer.page, pages: answer.pages, loading: false });
    },
    close() {
      open = false;
      requests += 1;
    },
  };
  return list;
}
