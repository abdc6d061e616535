// A pane's side of files: the list pushed for the record it shows (a patch
// that carries `file_docs` replaces it), its uploading count, and its
// file-drop handler in the page's drop-target registry. Report and snapshot
// panes pass no folder: they upload nothing, and a drop on them is dropped.

import { useEffect, useMemo, useRef, useState } from "react";
import { invoke } from "../../client/host/index.ts";
import { endSession, requestConfig } from "../../client/request/request.ts";
import { useOptionalShowToast } from "../../client/toast/ToastProvider.tsx";
import type { WorkspaceRegistry } from "../../records/index.ts";
import type { DropTargetRegistry } from "../drag/dropTargets.ts";
import { readFileDocs } from "./fileDocs.ts";
import { createPaneFiles, type PaneFilesHandle } from "./paneFiles.ts";
import { createUploader, type UploadFolder, type UploadItem } from "./upload.ts";

export interface PaneFilesOptions {
  windowId: string;
  dropTargets: DropTargetRegistry | null;
  workspaces: Pick<WorkspaceRegistry, "onPatch">;
  /** The record whose pushed list the pane holds (the box configuration's id). */
  listDocumentId: string | null;
  /** Where this pane's uploads go; null for a report or a snapshot. */
  folder: UploadFolder | null;
}

export function usePaneFiles({
  windowId,
  dropTargets,
  workspaces,
  listDocumentId,
  folder,
}: PaneFilesOptions): PaneFilesHandle {
  const [files] = useState(createPaneFiles);
  const showToast = useOptionalShowToast();
  const uploader = useMemo(
    () =>
      createUploader({
        config: () => requestConfig(),
        uploadFile: (args) => invoke("upload_file", args),
        fetch: (input, init) => globalThis.fetch(input, init),
        showError: (message) => {
          if (showToast) showToast(message, "error");
          else console.error(message);
        },
        signOut: () => {
          endSession();
        },
      }),
    [showToast],
  );

  // Uploads that end after the pane went change no count.
  const alive = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const entity = folder?.entity ?? null;
  const documentId = folder?.documentId ?? null;
  const handle = useMemo<PaneFilesHandle>(() => {
    const count = {
      startUploads: (n: number) => {
        if (alive.current) files.startUploads(n);
      },
      endUpload: () => {
        if (alive.current) files.endUpload();
      },
    };
    const upload = (items: readonly UploadItem[]) => {
      if (entity === null || documentId === null || items.length === 0) return;
      void uploader({ entity, documentId }, items, count);
    };
    return {
      files,
      upload,
      pickAndUpload: async () => {
        let paths: string[] | null;
        try {
          paths = await invoke("pick_files");
        } catch (error) {
          console.error("pick_files failed:", error);
          return;
        }
        if (Array.isArray(paths)) upload(paths);
      },
    };
  }, [files, uploader, entity, documentId]);

  useEffect(() => {
    if (listDocumentId === null) return;
    return workspaces.onPatch(listDocumentId, (patch) => {
      const list = readFileDocs(patch.file_docs);
      if (list !== null) files.setList(list);
    });
  }, [workspaces, listDocumentId, files]);

  const { upload } = handle;
  const takesFiles = entity !== null && documentId !== null;
  useEffect(() => {
    if (!dropTargets || !takesFiles) return;
    dropTargets.setFileDropHandler(windowId, upload);
    return () => {
      dropTargets.setFileDropHandler(windowId, null);
    };
  }, [dropTargets, windowId, upload, takesFiles]);

  return handle;
}
