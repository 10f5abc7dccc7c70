#!/usr/bin/env bash
# Fails when the layers are crossed: an engine file that includes a header of the window
# framework, a renderer, the dialog side, the report, the path selection or the settings; a
# report file that includes an engine header; or a storage-mode branch (StorageMode, OneFile,
# EveryPath) in the engine outside its two stores.
#
#   check-layers.sh ENGINE_DIR REPORT_DIR
set -u
engine=$1
report=$2
failed=0

not_word='(^|[^A-Za-z0-9_])'
end_word='([^A-Za-z0-9_]|$)'

found=$(grep -nE '#[[:space:]]*include[[:space:]]*"(platform/ui|platform/renderers|app|report|paths|store)/' \
  -r "$engine" --include='*.h' --include='*.cpp')
if [ -n "$found" ]; then
  echo "engine includes a header of a layer above it:"
  echo "$found"
  failed=1
fi

found=$(grep -nE '#[[:space:]]*include[[:space:]]*"engine/' -r "$report" --include='*.h' --include='*.cpp')
if [ -n "$found" ]; then
  echo "report includes an engine header:"
  echo "$found"
  failed=1
fi

found=$(grep -nE "${not_word}(StorageMode|OneFile|EveryPath)${end_word}" -r "$engine" \
  --include='*.h' --include='*.cpp' | grep -vE '/(EveryPathStore|OneFileStore)\.(h|cpp):')
if [ -n "$found" ]; then
  echo "storage-mode branch outside the two stores:"
  echo "$found"
  failed=1
fi

exit "$failed"
