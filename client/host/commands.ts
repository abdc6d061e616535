// The commands the interface may send to the native host, with their argument
// objects and answers. Arguments use lower camel case; commands without
// arguments take none. Byte arrays in answers arrive as Uint8Array.

import type { ByteArg } from "./bytes.ts";

/** Whose drafts a draft command reaches: one user of one environment and server. */
export interface DraftOwnerArgs {
  environment: string;
  server: string;
  user: string;
}

/** The program's own commands. */
export interface ProgramCommands {
  pick_files: { args: undefined; answer: string[] };
  read_file_bytes: { args: { path: string }; answer: Uint8Array };
  /**
   * At most `length` bytes (up to 16 MiB) of a file the user chose or dropped
   * in this run, from `offset`; fewer where the file ends, none past its end.
   */
  read_file_range: { args: { path: string; offset: number; length: number }; answer: Uint8Array };
  /**
   * Streams a file the user chose or dropped in this run to `url` as a
   * multipart form (the text `fields`, then the file part), raising
   * "upload:progress" {uploadId, sent, total} at most ten times a second
   * (bytes of the whole request: the file and the form around it).
   * Answers the HTTP status and at most 64 KiB of the answer's text.
   */
  upload_file: {
    args: {
      path: string;
      url: string;
      token: string;
      fields: Record<string, string>;
      fileName: string;
      contentType: string;
      uploadId: string;
    };
    answer: { status: number; body: string };
  };
  /** `images`: per page the handle of an image handed over with byteArg (bytes.ts), or its bytes. */
  export_report_pdf: {
    args: { title: string; pageWidthPx: number; pageHeightPx: number; images: ByteArg[] };
    answer: string | null;
  };
  native_support_available: { args: undefined; answer: boolean };
  native_support_create_offer: { args: { config: unknown }; answer: unknown };
  native_support_set_answer: { args: { description: unknown }; answer: null };
  native_support_add_ice_candidate: { args: { candidate: unknown }; answer: null };
  native_support_save_next_frame: { args: undefined; answer: null };
  native_support_stop: { args: undefined; answer: null };
  /** Keeps the environment's token for `server` in the system's secret store. */
  store_access_token: {
    args: { environment: string; server: string; token: string };
    answer: null;
  };
  remove_access_token: { args: { environment: string; server: string }; answer: null };
  /** Keeps the owner's draft of a record's unsaved edits in the data folder. */
  drafts_write: { args: { owner: DraftOwnerArgs; id: string; text: string }; answer: null };
  drafts_list: { args: { owner: DraftOwnerArgs }; answer: { id: string; text: string }[] };
  drafts_remove: { args: { owner: DraftOwnerArgs; id: string }; answer: null };
}

/** An edge or corner of the window that a resize starts from. */
export type WindowEdge =
  "north" | "north-east" | "east" | "south-east" | "south" | "south-west" | "west" | "north-west";

/** Platform services granted to the window. */
export interface PlatformCommands {
  "plugin:window|minimize": { args: undefined; answer: null };
  "plugin:window|is_fullscreen": { args: undefined; answer: boolean };
  "plugin:window|set_fullscreen": { args: { value: boolean }; answer: null };
  "plugin:window|close": { args: undefined; answer: null };
  "plugin:window|start_dragging": { args: undefined; answer: null };
  /** Starts the window manager's resize from `edge` while the primary button is held. */
  "plugin:window|start_resize_dragging": { args: { edge: WindowEdge }; answer: null };
  "plugin:window|is_maximized": { args: undefined; answer: boolean };
  "plugin:window|internal_toggle_maximize": { args: undefined; answer: null };
  "plugin:app|version": { args: undefined; answer: string };
  // Event subscriptions normally go through listen() in this folder, which
  // keeps the handler bookkeeping; the raw commands are listed for completeness.
  "plugin:event|listen": { args: Record<string, unknown>; answer: number };
  "plugin:event|unlisten": { args: Record<string, unknown>; answer: null };
  "plugin:opener|open_url": { args: { url: string }; answer: null };
  /** null, or the update object {rid, currentVersion, version, date, body, rawJson, installKind, package}. */
  "plugin:updater|check": { args: undefined; answer: unknown };
  /** `rid` of the checked update; `onEvent` the id of a channel for the progress messages. */
  "plugin:updater|download_and_install": { args: { rid: number; onEvent: number }; answer: null };
  /** Saves the checked update's system package in the download folder; answers its path. */
  "plugin:updater|save_package": { args: { rid: number }; answer: string };
  "plugin:process|restart": { args: undefined; answer: null };
}

export type Commands = ProgramCommands & PlatformCommands;
export type CommandName = keyof Commands;
export type CommandArgs<N extends CommandName> = Commands[N]["args"];
export type CommandAnswer<N extends CommandName> = Commands[N]["answer"];

/** The argument list of invoke() for a command: nothing, or its argument object. */
export type InvokeArgs<N extends CommandName> =
  CommandArgs<N> extends undefined ? [] : [args: CommandArgs<N>];
