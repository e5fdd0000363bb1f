@ECHO OFF
REM EVENT.BAT: the nightly event of the board for VARNOXEL 1.0.
REM
REM It writes the bulletin as TOPDL.NEW and puts it in place of TOPDL.BBS
REM only when VARNOXEL ended with status 0 and the swap of the two files
REM went well. Every failure keeps the old bulletin and adds the date and
REM its reason to TOPDL.LOG, after the runtime error line of a failed run.
REM
REM Set the directories of the board and of its bulletin below; every
REM path is whole, so the batch works from any current drive. The drive
REM line and the CD line name the directory of the board too: the tally
REM is made there.
SET DESIRE=C:\DESIRE
SET VXTEXT=C:\DESIRE\TEXT
SET VXLOG=C:\DESIRE\TOPDL.LOG
C:
CD C:\DESIRE

REM A program that is not found leaves ERRORLEVEL as it was, and so does
REM one that DOS cannot load: the batch looks for the program first, and
REM takes only a TOPDL.NEW that this run wrote.
IF NOT EXIST %DESIRE%\VARNOXEL.EXE GOTO NOPROG
IF EXIST %VXTEXT%\TOPDL.NEW DEL %VXTEXT%\TOPDL.NEW
IF EXIST %VXTEXT%\TOPDL.NEW GOTO NODEL
%DESIRE%\VARNOXEL.EXE 1 %VXTEXT%\TOPDL.NEW >> %VXLOG%
IF ERRORLEVEL 1 GOTO FAILED
IF NOT EXIST %VXTEXT%\TOPDL.NEW GOTO NONEW

REM The swap: the old bulletin aside as TOPDL.OLD, the new one in its
REM place, and the old one deleted. DOS may rename a read-only file but
REM not delete it: then the old bulletin goes back, since the sysop made
REM it read-only to keep it.
IF EXIST %VXTEXT%\TOPDL.OLD DEL %VXTEXT%\TOPDL.OLD
IF EXIST %VXTEXT%\TOPDL.OLD GOTO NOOLD
IF NOT EXIST %VXTEXT%\TOPDL.BBS GOTO PUT
REN %VXTEXT%\TOPDL.BBS TOPDL.OLD
IF EXIST %VXTEXT%\TOPDL.BBS GOTO NOREN
:PUT
REN %VXTEXT%\TOPDL.NEW TOPDL.BBS
IF NOT EXIST %VXTEXT%\TOPDL.BBS GOTO BACK
IF NOT EXIST %VXTEXT%\TOPDL.OLD GOTO DONE
DEL %VXTEXT%\TOPDL.OLD
IF NOT EXIST %VXTEXT%\TOPDL.OLD GOTO DONE
REN %VXTEXT%\TOPDL.BBS TOPDL.NEW
REN %VXTEXT%\TOPDL.OLD TOPDL.BBS
SET VXWHY=TOPDL.BBS is read-only
GOTO LOG
:BACK
IF EXIST %VXTEXT%\TOPDL.OLD REN %VXTEXT%\TOPDL.OLD TOPDL.BBS
SET VXWHY=TOPDL.NEW could not be renamed to TOPDL.BBS
GOTO LOG

:NOPROG
SET VXWHY=%DESIRE%\VARNOXEL.EXE is not there
GOTO LOG
:NODEL
SET VXWHY=the TOPDL.NEW of a night before could not be deleted
GOTO LOG
:NONEW
SET VXWHY=VARNOXEL did not run or wrote no TOPDL.NEW
GOTO LOG
:NOOLD
SET VXWHY=TOPDL.OLD could not be deleted
GOTO LOG
:NOREN
SET VXWHY=TOPDL.BBS could not be renamed to TOPDL.OLD
GOTO LOG

REM The status, by the exit status table of README.TXT.
:FAILED
IF ERRORLEVEL 104 GOTO E_DOS
IF ERRORLEVEL 103 GOTO E103
IF ERRORLEVEL 102 GOTO E102
IF ERRORLEVEL 101 GOTO E101
IF ERRORLEVEL 100 GOTO E100
IF ERRORLEVEL 9 GOTO E_DOS
IF ERRORLEVEL 8 GOTO E8
IF ERRORLEVEL 6 GOTO E_DOS
IF ERRORLEVEL 5 GOTO E5
IF ERRORLEVEL 4 GOTO E4
IF ERRORLEVEL 3 GOTO E3
IF ERRORLEVEL 2 GOTO E2
SET VXWHY=status 1, usage: the node or DESIRE
GOTO LOG
:E2
SET VXWHY=status 2, file not found
GOTO LOG
:E3
SET VXWHY=status 3, path not found
GOTO LOG
:E4
SET VXWHY=status 4, too many open files
GOTO LOG
:E5
SET VXWHY=status 5, access denied
GOTO LOG
:E8
SET VXWHY=status 8, not enough memory
GOTO LOG
:E100
SET VXWHY=status 100, a file read short
GOTO LOG
:E101
SET VXWHY=status 101, the disk is full
GOTO LOG
:E102
SET VXWHY=status 102, the XMS driver failed
GOTO LOG
:E103
SET VXWHY=status 103, Ctrl-C or Ctrl-Break
GOTO LOG
:E_DOS
SET VXWHY=a status DOS gave, see the line above
GOTO LOG

REM The date first, then the reason. DOSBox has no DATE command (its Z:
REM drive holds MOUNT.COM); elsewhere DATE, given an empty line, writes
REM the date and keeps it; its question for a new date ends with no new
REM line, which the ECHO after it adds. A redirection on an IF line
REM would make its file whatever the test gives, so the test jumps.
:LOG
IF EXIST Z:\MOUNT.COM GOTO NODATE
ECHO.> %DESIRE%\TOPDL.CR
DATE < %DESIRE%\TOPDL.CR >> %VXLOG%
ECHO.>> %VXLOG%
DEL %DESIRE%\TOPDL.CR
:NODATE
ECHO EVENT.BAT failed, the old bulletin stays: %VXWHY%>> %VXLOG%
:DONE
SET VXWHY=
SET VXTEXT=
SET VXLOG=
