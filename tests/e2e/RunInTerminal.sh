#!/bin/sh
# Runs inside the terminal under test, in the folder the check keeps its files in:
#   RunInTerminal.sh PROGRAM TITLE SHELL_PROMPT
# Sets the title the program must give back, waits (at most 30 s) until the check says the
# terminal is ready ("go"), runs the program as the terminal's foreground job, reports ids and the
# exit status in files, then hands the terminal to an interactive shell to show that it still
# works.
echo $$ > shell.pid
printf '\033]2;%s\033\134' "$2"
stty size > size
echo "waiting for the terminal"
waited=0
while [ ! -e go ] && [ "$waited" -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
sh -c 'echo $$ > program.pid; exec "$1"' sh "$1"
echo $? > status
PS1=$3
export PS1
exec sh -i
