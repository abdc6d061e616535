// One upload row in the tree: name, content type and size, then the progress
// bar while uploading or the status label, and a marker holding the error.

import { sizeText, statusTag, type UploadRow } from "./rows.ts";

export function UploadRowCard({ row }: { row: UploadRow }) {
  const tag = statusTag(row.status);
  const showProgress = row.status === "uploading" && row.progress !== undefined;
  return (
    <div className="intake-row" data-testid="intake-row" data-status={row.status}>
      <span className="os-tag intake-row__name">{row.name}</span>
      <div className="intake-row__line">
        <span>{row.type === "" ? "—" : row.type}</span>
        <span>{sizeText(row.sizeBytes)}</span>
      </div>
      <div className="intake-row__line">
        {showProgress ? (
          <div className="intake-row__progress" data-testid="intake-progress">
            <div className="intake-row__bar" style={{ width: `${String(row.progress)}%` }} />
            <span>{`${String(row.progress)}%`}</span>
          </div>
        ) : (
          <span className={`os-tag ${tag.className}`}>{tag.label}</span>
        )}
        {row.error !== undefined && (
          <span className="intake-row__error" title={row.error}>
            (!)
          </span>
        )}
      </div>
    </div>
  );
}
