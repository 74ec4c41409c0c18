#!/usr/bin/env bash
# Checks that the DLL exports exactly the host's 18 routines, by their plain names.
set -euo pipefail
dll="$1"
expected="CloseBookKeepingFile CloseCustomerFile CloseInvoiceFile GetDecSep OpenBookKeepingFile
OpenCustomerFile OpenInvoiceFile SetBookKeepingVars SetInvoiceVars WriteBookKeepingFooter
WriteBookKeepingHeader WriteBookKeepingLine WriteCustomerFooter WriteCustomerHeader
WriteCustomerLine WriteInvoiceFooter WriteInvoiceHeader WriteInvoiceLine"
actual=$(i686-w64-mingw32-objdump -p "$dll" |
  awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF;next} t&&NF==0{t=0}' | sort)
want=$(echo $expected | tr ' ' '\n' | sort)
if [ "$actual" != "$want" ]; then
  echo "export table of $dll differs from the 18 routines:" >&2
  diff <(echo "$want") <(echo "$actual") >&2 || true
  exit 1
fi
echo "export table of $dll: the 18 routines, undecorated, and nothing else"
