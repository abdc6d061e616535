// The pager of the tools' lists: "‹", the page counted from 1, " / ", the
// page count, "›"; nothing with one page.

import "./notes.css";

export function Pager({
  page,
  pages,
  onPage,
}: {
  /** Zero-based. */
  page: number;
  pages: number;
  onPage: (page: number) => void;
}) {
  if (pages <= 1) return null;
  return (
    <div className="tool-pager">
      <button
        type="button"
        className="os-btn"
        disabled={page <= 0}
        onClick={() => {
          onPage(page - 1);
        }}
      >
        ‹
      </button>
      <span className="tool-pager__count">{`${page + 1} / ${pages}`}</span>
      <button
        type="button"
        className="os-btn"
        disabled={page >= pages - 1}
        onClick={() => {
          onPage(page + 1);
        }}
      >
        ›
      </button>
    </div>
  );
}
