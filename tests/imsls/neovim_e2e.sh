#!/bin/bash
# A real editor as imsls's client: Neovim, headless, opens a PSB beside its DBD and writes the
# diagnostics its LSP client received; they must stand at the PSB's faulty lines.
#   neovim_e2e.sh IMSLS
# SPDX-License-Identifier: Apache-2.0
set -u
imsls=$1
if ! command -v nvim >/dev/null; then
  echo "nvim is not installed (Debian package neovim)"
  exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/PARTDB.dbd" <<'SRC'
         DBD   NAME=PARTDB,ACCESS=(HIDAM,OSAM)
         SEGM  NAME=PART,PARENT=0,BYTES=50
         FIELD NAME=(PARTNO,SEQ,U),BYTES=10,START=1,TYPE=C
         SEGM  NAME=STOCK,PARENT=PART,BYTES=20
         FIELD NAME=(LOC,SEQ,U),BYTES=6,START=1,TYPE=C
         DBDGEN
         END
SRC
# Line 2: KEYLEN=10 is shorter than PART+STOCK's 16; line 5: ORDERS is no segment of PARTDB.
cat > "$dir/PARTPSB.psb" <<'SRC'
* PARTS INQUIRY
         PCB   TYPE=DB,DBDNAME=PARTDB,PROCOPT=G,KEYLEN=10
         SENSEG NAME=PART,PARENT=0
         SENSEG NAME=STOCK,PARENT=PART
         SENSEG NAME=ORDERS,PARENT=PART
         PSBGEN PSBNAME=PARTPSB,LANG=COBOL
         END
SRC
cat > "$dir/init.lua" <<LUA
local client = vim.lsp.start_client({ name = "imsls", cmd = { "$imsls" }, root_dir = "$dir" })
vim.api.nvim_create_autocmd("BufReadPost", { callback = function(a) vim.lsp.buf_attach_client(a.buf, client) end })
LUA
cat > "$dir/report.lua" <<LUA
local ok = vim.wait(30000, function() return #vim.diagnostic.get(0) >= 2 end, 50)
local out = {}
for _, d in ipairs(vim.diagnostic.get(0)) do
  table.insert(out, string.format("%d:%d %s", d.lnum + 1, d.col + 1, d.message))
end
table.sort(out)
vim.fn.writefile(out, "$dir/diagnostics.txt")
vim.cmd(ok and "qa!" or "cq!")
LUA
cd "$dir"
HOME=$dir XDG_CONFIG_HOME=$dir XDG_DATA_HOME=$dir XDG_STATE_HOME=$dir timeout 120 \
  nvim --headless --clean -u "$dir/init.lua" -c "luafile $dir/report.lua" PARTPSB.psb </dev/null >/dev/null 2>&1
status=$?
cat "$dir/diagnostics.txt" 2>/dev/null
if [ $status -ne 0 ]; then
  echo "FAIL: Neovim ended with $status before the diagnostics came"
  exit 1
fi
grep -q '^2:49 KEYLEN 10 is shorter' "$dir/diagnostics.txt" || { echo "FAIL: no KEYLEN finding at 2:49"; exit 1; }
grep -q '^5:22 sensitive segment ORDERS' "$dir/diagnostics.txt" || { echo "FAIL: no ORDERS finding at 5:22"; exit 1; }
echo "ok: Neovim shows the findings at lines 2 and 5"
