// The pager under a table: back, "page / pages", forward.

import { pageCount } from "./formats.ts";

export function Pager({
  page,
  total,
  onPage,
}: {
  page: number;
  total: number;
  onPage: (page: number) => void;
}) {
  const pages = pageCount(total);
  return (
    <div className="sys-pager" data-testid="sys-pager">
      <button
        type="button"
        className="os-btn os-btn--muted sys-pager__back"
        aria-label="Previous page"
        disabled={page <= 1}
        onClick={() => {
          onPage(page - 1);
        }}
      >
        ←
      </button>
      <span className="sys-pager__count">
        {page} / {pages}
      </span>
      <button
        type="button"
        className="os-btn os-btn--muted sys-pager__forward"
        aria-label="Next page"
        disabled={page >= pages}
        onClick={() => {
          onPage(page + 1);
        }}
      >
        →
      </button>
    </div>
  );
}
