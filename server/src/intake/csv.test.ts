import { describe, expect, it } from "vitest";
import { CsvShapeReader } from "./csv";

describe("CsvShapeReader", () => {
  it.each([
    ["an empty text", [""], [], 0],
    ["a header only", ["id,name\n"], ["id", "name"], 0],
    ["a header without a line end", ["id,name"], ["id", "name"], 0],
    ["rows with Windows line ends", ["id,name\r\n1,a\r\n2,b\r\n"], ["id", "name"], 2],
    ["a last row without a line end", ["id\n1\n2"], ["id"], 2],
    ["empty lines", ["id\n\n1\n\n\n2\n"], ["id"], 2],
    ["a byte order mark", ["\uFEFFid,name\n1,a\n"], ["id", "name"], 1],
    ["quoted names with commas", ['"city, state",id\n'], ["city, state", "id"], 0],
    ["doubled quotes", ['"say ""hi""",b\n'], ['say "hi"', "b"], 0],
    ["line breaks inside quoted values", ['a,b\n"x\ny",1\n"z",2\n'], ["a", "b"], 2],
    ["empty and blank column names", ["a,, ,d\n"], ["a", "Column 2", "Column 3", "d"], 0],
    ["pieces cut anywhere", ["na", 'me,"ci', 'ty"\n1,', '"a""', '"\n2,b'], ["name", "city"], 2],
  ])("reads %s", (_case, pieces, columns, rows) => {
    const reader = new CsvShapeReader();
    for (const piece of pieces) reader.push(piece);
    expect(reader.finish()).toEqual({ columns, rows });
  });
});
