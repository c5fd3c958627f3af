# What zsh's completion offers for the last word of a command line, one
# offer a line: zsh -f zsh-offers.zsh COMPLETION_FOLDER 'numoria list --'
# The line is typed into an interactive zsh on a pseudo-terminal and TAB
# pressed; zsh lists the offers below the line and moves the cursor back
# up, which is the moment the list is read. Only lines with two offers or
# more make a list; a single offer is inserted, not listed.
zmodload zsh/zpty
zmodload zsh/datetime
setopt extendedglob

zpty shell zsh -f -i
zpty -w shell "PS1='> ' PROMPT_EOL_MARK=''; fpath=(${(q)1} \$fpath)"
zpty -w shell "autoload -U compinit; compinit -u -D; zstyle ':completion:*' list-separator '#'"
zpty -w shell "print READY"
zpty -r -m shell ready '*READY*'
zpty -n -w shell "$2"$'\t'

# The list is drawn once the line has been echoed and the cursor moved up.
local out='' chunk
float deadline=$(( EPOCHREALTIME + 20 ))
while (( EPOCHREALTIME < deadline )); do
  if zpty -r -t shell chunk; then
    out+=$chunk
    [[ $out == *$'\e['[0-9]#A* ]] && break
  fi
done
zpty -d shell
[[ $out == *$'\e['[0-9]#A* ]] || { print -u2 "no list within 20 s: ${(q+)out}"; exit 1 }

# Offers are 'words  # description' lines, or words side by side.
local listing=${out#*$2}
listing=${listing%$'\e['[0-9]#A*}
listing=${listing//$'\e['[0-9;?]#[a-zA-Z]/}
listing=${listing//[$'\r\a']/}
local -a offers
for line in ${(f)listing}; do
  offers+=(${=line%%' # '*})
done
print -rl -- ${(o)offers:#}
