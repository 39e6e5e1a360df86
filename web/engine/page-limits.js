// Written from the engine beside it by web/page-limits.cjs.
export const PAGE_LIMITS = Object.freeze({"max_bytes": 262144, "max_lines": 10000, "max_line_length": 4096, "max_elements": 100000, "max_copies": 10000000, "max_script_operations": 100000, "max_script_copies": 20000000});
