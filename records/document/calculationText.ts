// What the calculation evaluator is given to compile, and the one check made
// before it is: a calculation may not load a module. The worker compiles each
// body below with the function constructor; the check parses exactly that
// body, so what is checked is what runs.

import { parse, type Node } from "acorn";

/** The function body the evaluator compiles for one calculation text. */
export function calculationBody(source: string): string {
  return `"use strict"; return (${source}\n);`;
}

/** Whether a syntax tree node loads a module: `import(…)`, `import.meta` or an import or export statement. */
function loadsModule(node: Node): boolean {
  switch (node.type) {
    case "ImportExpression":
    case "ImportDeclaration":
    case "ExportNamedDeclaration":
    case "ExportDefaultDeclaration":
    case "ExportAllDeclaration":
      return true;
    case "MetaProperty":
      return (node as Node & { meta: { name: string } }).meta.name === "import";
    default:
      return false;
  }
}

function isNode(value: unknown): value is Node {
  return (
    typeof value === "object" &&
    value !== null &&
    typeof (value as { type?: unknown }).type === "string"
  );
}

/**
 * Why a calculation body is refused, or null when it may be compiled. A body
 * that does not parse is refused with its syntax error; one whose syntax tree
 * loads a module is refused. The word `import` anywhere else (a property
 * `doc.import`, a text, a comment) is fine.
 */
export function refusal(body: string): string | null {
  let tree: Node;
  try {
    tree = parse(body, {
      ecmaVersion: "latest",
      sourceType: "script",
      allowReturnOutsideFunction: true,
      // Lets `import.meta` and import statements parse, so they are refused
      // by the walk below rather than by a parser message.
      allowImportExportEverywhere: true,
    });
  } catch (error) {
    return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  }
  const pending: unknown[] = [tree];
  while (pending.length > 0) {
    const value = pending.pop();
    if (Array.isArray(value)) {
      pending.push(...(value as unknown[]));
      continue;
    }
    if (!isNode(value)) continue;
    if (loadsModule(value)) return "SyntaxError: calculations cannot load modules";
    for (const child of Object.values(value)) {
      if (typeof child === "object" && child !== null) pending.push(child);
    }
  }
  return null;
}
