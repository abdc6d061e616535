// The files tool of the window drawer: "ADD FILE" (the host's file dialog),
// then the record's files as the server last pushed them, one card each:
// the drag handle, the name (which opens the file's record once it is
// processed) and the status tag over the upload's age and the uploader.
// Opening the tool asks the server to push the list; the list itself lives
// in the pane.

import { useEffect, useSyncExternalStore } from "react";
import { useNow } from "../notes/useNow.ts";
import { FileDragHandle } from "./FileDragHandle.tsx";
import type { ToolContext, ToolEntry } from "../windows/tools.ts";
import { daysAgo, FILE_ENTITY, OPENS_AS_RECORD, statusClass, type FileDoc } from "./fileDocs.ts";
import "./files.css";

export function FilesTool({ context }: { context: ToolContext }) {
  const { entity, documentId, postFetch, files, openRecord } = context;
  useEffect(() => {
    if (entity === null || documentId === null) return;
    postFetch("api/filesFetch", { document_id: documentId, options: { folder_entity: entity } })
      // The request client has shown the failure; the list stays as it was.
      .catch(() => undefined);
  }, [entity, documentId, postFetch]);
  const list = useSyncExternalStore(files.files.subscribe, () => files.files.getState().list);
  const now = useNow();
  return (
    <div className="files-tool">
      <button
        type="button"
        className="os-btn files-tool__add"
        data-files-add=""
        onClick={() => {
          void files.pickAndUpload();
        }}
      >
        <PlusIcon /> ADD FILE
      </button>
      {list.length === 0 ? (
        <div className="tool-empty files-tool__empty">Drag files onto this window to upload</div>
      ) : (
        list.map((file) => <FileCard key={file.id} file={file} now={now} onOpen={openRecord} />)
      )}
    </div>
  );
}

function FileCard({
  file,
  now,
  onOpen,
}: {
  file: FileDoc;
  now: number;
  onOpen: (entity: string, id: string) => void;
}) {
  const opens = file.status === OPENS_AS_RECORD;
  const colour = statusClass(file.status);
  return (
    <div className="files-card" data-file-id={file.id} data-status={file.status}>
      <div className="files-card__header">
        <FileDragHandle
          start={() => ({
            dragType: "file",
            lotRow: { ...fileRow(file) },
            originDoc: null,
            sourceEntity: FILE_ENTITY,
            sourceField: "file_document_id",
            sourceDocumentId: file.documentId,
            ghostLine1: file.name,
            ghostLine2: file.status,
          })}
        />
        <button
          type="button"
          className="files-card__name"
          aria-disabled={!opens}
          title={opens ? "Open" : undefined}
          onClick={() => {
            if (opens) onOpen(FILE_ENTITY, file.id);
          }}
        >
          {file.name}
        </button>
        <span className={["os-tag", "files-card__status", colour ?? ""].filter(Boolean).join(" ")}>
          {file.status}
        </span>
      </div>
      <div className="files-card__body">
        <span className="files-card__age">{daysAgo(file.createdDate, now)}</span>
        <span className="files-card__uploader">{file.uploader ?? "—"}</span>
      </div>
    </div>
  );
}

/** The file as a drag carries it: the record's fields under their server names. */
function fileRow(file: FileDoc): Record<string, unknown> {
  return {
    _id: file.id,
    file_name: file.name,
    file_upload_status: file.status,
    file_document_id: file.documentId,
    created_date: file.createdDate,
    created_by: { user_full_name: file.uploader },
  };
}

function PlusIcon() {
  return (
    <svg viewBox="0 0 16 16" width="12" height="12" aria-hidden="true">
      <path d="M8 3v10M3 8h10" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
    </svg>
  );
}

export const filesTool: ToolEntry = {
  key: "files",
  side: "left",
  render: (context) => <FilesTool context={context} />,
};
