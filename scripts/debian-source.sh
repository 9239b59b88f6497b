# Sourced by the scripts that build a dependency from Debian's source package.
#
# debian_source PACKAGE DIR [dpkg-source options]
#     downloads the source package of this Debian release into DIR (emptied
#     first) and unpacks it into DIR/PACKAGE. The index comes from the system's
#     own mirror through an apt configuration of its own, so the system's
#     sources, lists and caches stay as they are; apt checks what it downloads
#     against the archive's signed index (the system's Debian keyring).

# The URI of the system's apt source for the main archive of this release
# (deb822 .sources files first, then the one-line sources.list format).
system_mirror() {
  local codename=$1 f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    uri=$(awk -v c="$codename" '
      /^[[:space:]]*$/ { if (uri != "" && suite) { print uri; exit } uri=""; suite=0; next }
      /^URIs:/ { uri=$2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == c) suite=1 }
      END { if (uri != "" && suite) print uri }' "$f" | head -n 1)
    [ -n "$uri" ] && { echo "$uri"; return 0; }
  done
  [ -f /etc/apt/sources.list ] &&
    awk -v c="$codename" '$1 == "deb" && $0 ~ (" " c " ") { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:/) { print $i; exit } }' /etc/apt/sources.list | head -n 1
}

debian_source() {
  local package=$1 dir=$2
  shift 2
  local apt codename mirror
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror=$(system_mirror "$codename")
  [ -n "$mirror" ] || { echo "vorlik: no Debian mirror found in the apt sources" >&2; return 1; }
  apt=$(mktemp -d)
  chmod 755 "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  # dpkg-source's own note about the maintainer's signature is only that: the
  # signed index is what vouches for the files.
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg signed=""
  [ -f "$keyring" ] && signed="[signed-by=$keyring] "
  echo "deb-src $signed$mirror $codename main" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -qq)
  [ "$(id -u)" -eq 0 ] && opts+=(-o "APT::Sandbox::User=root")
  rm -rf "$dir" && mkdir -p "$dir"
  local status=0
  apt-get "${opts[@]}" update &&
    (cd "$dir" && apt-get "${opts[@]}" source --download-only "$package" &&
       dpkg-source -x "$@" ./"${package}"_*.dsc "$package" >/dev/null) || status=$?
  rm -rf "$apt"
  return $status
}
