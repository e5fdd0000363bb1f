@ECHO OFF
REM EVENT.BAT: the nightly event of the board for VARNOXEL 1.0.
REM
REM VARNOXEL writes the bulletin as TOPDL.NEW, and the batch puts it in
REM place of TOPDL.BBS only when the run ended with status 0 and the swap
REM of the two files went well. Every night adds one line to TOPDL.LOG:
REM the date, the time, the status and what it means. The batch ends with
REM ERRORLEVEL 0 after a good night; after a failed one, with the status
REM of the run, or 99 where the batch itself failed, and the old bulletin
REM stays.
REM
REM Set the directories of the board and of its bulletin below; every
REM path is whole, so the batch works from any current drive. The drive
REM line and the CD line name the directory of the board too: the run
REM makes its tally there, and the batch its few scratch files, so it
REM lies on a disk that is always in its drive.
SET DESIRE=C:\DESIRE
SET VXTEXT=C:\DESIRE\TEXT
SET VXLOG=C:\DESIRE\TOPDL.LOG
C:
CD C:\DESIRE

REM The scratch files: a program that sets ERRORLEVEL 99 (MOV AX,4C63h
REM and INT 21h), the empty line that DATE and TIME are given, and the
REM batches that take the date, the time and the runtime error line into
REM variables. A disk with no room leaves a file empty, and the last,
REM VXOK.BAT, is written only where the others were: without VXOK the
REM batch uses none of them and leaves the date out.
SET VXOK=
SET VXHASDATE=
SET VXOWN=
SET VXDATE=
SET VXTIME=
SET VXCODE=
SET VXAT=
ECHO ¸cLÍ!> VXFAIL.COM
ECHO.> VXCR.TMP
ECHO SET VX%%1=%%3 %%4> CURRENT.BAT
ECHO SET VXHAS%%1=1>> CURRENT.BAT
ECHO SET VXCODE=%%2> RUNTIME.BAT
ECHO SET VXAT=%%4>> RUNTIME.BAT
ECHO SET VXOK=1> VXOK.BAT
CALL VXOK.BAT

REM DATE and TIME, given an empty line, write "Current date is ..." and
REM "Current time is ...", each run as a command: CURRENT.BAT keeps the
REM rest, and the question after it is never run. DOSBox has no DATE
REM command (its Z: drive holds MOUNT.COM): there the line has no date.
IF NOT "%VXOK%"=="1" GOTO FIND
IF EXIST Z:\MOUNT.COM GOTO FIND
DATE < VXCR.TMP > VXDATE.BAT
TIME < VXCR.TMP > VXTIME.BAT
CALL VXDATE.BAT
CALL VXTIME.BAT

REM The program beside the board, or where the FreeDOS package puts it.
REM A program that is not found leaves ERRORLEVEL as it was, and so does
REM one that DOS cannot load, but for FreeCOM, which sets the code of
REM DOS: the batch looks for it first, sets 99, which no run gives, and
REM makes VARNOXEL.1, which a good run deletes as it ends, so that a run
REM that never started shows as one.
:FIND
SET VXPROG=%DESIRE%\VARNOXEL.EXE
IF NOT EXIST %VXPROG% SET VXPROG=%DOSDIR%\BIN\VARNOXEL.EXE
IF NOT EXIST %VXPROG% GOTO NOPROG
ECHO.> VARNOXEL.1
IF NOT EXIST VARNOXEL.1 GOTO NOMARK

REM The run is the first to touch the drive of the bulletin. A floppy
REM without a disk, or one that is write-protected, would have DOS ask
REM "Abort, Retry, Fail?" of the batch; VARNOXEL answers for itself and
REM stops with the status of the cause. After a good run the drive is there.
IF "%VXOK%"=="1" VXFAIL.COM
%VXPROG% 1 %VXTEXT%\TOPDL.NEW > VXRUN.BAT
IF ERRORLEVEL 100 GOTO FAILED
IF ERRORLEVEL 99 GOTO NORUN
IF ERRORLEVEL 1 GOTO FAILED
IF EXIST VARNOXEL.1 GOTO NORUN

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
IF NOT EXIST %VXTEXT%\TOPDL.OLD GOTO GOOD
DEL %VXTEXT%\TOPDL.OLD
IF NOT EXIST %VXTEXT%\TOPDL.OLD GOTO GOOD
REN %VXTEXT%\TOPDL.BBS TOPDL.NEW
REN %VXTEXT%\TOPDL.OLD TOPDL.BBS
SET VXWHY=TOPDL.BBS is read-only
GOTO OWN
:BACK
IF EXIST %VXTEXT%\TOPDL.OLD REN %VXTEXT%\TOPDL.OLD TOPDL.BBS
SET VXWHY=TOPDL.NEW could not be renamed to TOPDL.BBS
GOTO OWN
:GOOD
SET VXWHY=status 0, the new bulletin is in place
GOTO LOG

:NOPROG
SET VXWHY=VARNOXEL.EXE is not in %DESIRE%
IF NOT "%DOSDIR%"=="" SET VXWHY=VARNOXEL.EXE is in neither %DESIRE% nor %DOSDIR%\BIN
GOTO OWN
:NOMARK
SET VXWHY=%DESIRE%\VARNOXEL.1 could not be made
GOTO OWN
:NORUN
SET VXWHY=VARNOXEL did not run: too little memory to load it
GOTO OWN
:NOOLD
SET VXWHY=TOPDL.OLD could not be deleted
GOTO OWN
:NOREN
SET VXWHY=TOPDL.BBS could not be renamed to TOPDL.OLD
GOTO OWN

REM The status of a failed run, by the exit status table of README.TXT,
REM and its runtime error line, which VXRUN.BAT runs as RUNTIME.BAT.
:FAILED
IF "%VXOK%"=="1" CALL VXRUN.BAT
IF ERRORLEVEL 104 GOTO E_DOS
IF ERRORLEVEL 103 GOTO E103
IF ERRORLEVEL 102 GOTO E102
IF ERRORLEVEL 101 GOTO E101
IF ERRORLEVEL 100 GOTO E100
IF ERRORLEVEL 33 GOTO E_DOS
IF ERRORLEVEL 32 GOTO E32
IF ERRORLEVEL 31 GOTO E31
IF ERRORLEVEL 30 GOTO E30
IF ERRORLEVEL 29 GOTO E29
IF ERRORLEVEL 28 GOTO E_DOS
IF ERRORLEVEL 27 GOTO E27
IF ERRORLEVEL 26 GOTO E_DOS
IF ERRORLEVEL 25 GOTO E25
IF ERRORLEVEL 24 GOTO E_DOS
IF ERRORLEVEL 23 GOTO E23
IF ERRORLEVEL 22 GOTO E_DOS
IF ERRORLEVEL 21 GOTO E21
IF ERRORLEVEL 20 GOTO E_DOS
IF ERRORLEVEL 19 GOTO E19
IF ERRORLEVEL 16 GOTO E_DOS
IF ERRORLEVEL 15 GOTO E15
IF ERRORLEVEL 9 GOTO E_DOS
IF ERRORLEVEL 8 GOTO E8
IF ERRORLEVEL 6 GOTO E_DOS
IF ERRORLEVEL 5 GOTO E5
IF ERRORLEVEL 4 GOTO E4
IF ERRORLEVEL 3 GOTO E3
IF ERRORLEVEL 2 GOTO E2
SET VXWHY=status 1, usage: the node or DESIRE
GOTO RAN
:E103
SET VXWHY=status 103, Ctrl-C or Ctrl-Break
GOTO RAN
:E102
SET VXWHY=status 102, the XMS driver failed
GOTO RAN
:E101
SET VXWHY=status 101, the disk is full
GOTO RAN
:E100
SET VXWHY=status 100, a file read short
GOTO RAN
:E32
SET VXWHY=status 32, a sharing violation
GOTO RAN
:E31
SET VXWHY=status 31, a general failure of the drive
GOTO RAN
:E30
SET VXWHY=status 30, a read fault
GOTO RAN
:E29
SET VXWHY=status 29, a write fault
GOTO RAN
:E27
SET VXWHY=status 27, sector not found
GOTO RAN
:E25
SET VXWHY=status 25, a seek error
GOTO RAN
:E23
SET VXWHY=status 23, a CRC error, data that cannot be read
GOTO RAN
:E21
SET VXWHY=status 21, the drive is not ready
GOTO RAN
:E19
SET VXWHY=status 19, the disk is write-protected
GOTO RAN
:E15
SET VXWHY=status 15, the other name of the one floppy drive
GOTO RAN
:E8
SET VXWHY=status 8, not enough memory
GOTO RAN
:E5
SET VXWHY=status 5, access denied
GOTO RAN
:E4
SET VXWHY=status 4, too many open files
GOTO RAN
:E3
SET VXWHY=status 3, path not found
GOTO RAN
:E2
SET VXWHY=status 2, file not found
GOTO RAN
:E_DOS
SET VXWHY=status %VXCODE%, a code of DOS
:RAN
IF NOT "%VXAT%"=="" SET VXWHY=%VXWHY% (Runtime error %VXCODE% at %VXAT%)
SET VXWHY=%VXWHY%, the old bulletin stays
GOTO LOG
:OWN
SET VXOWN=1
SET VXWHY=status 99, %VXWHY%, the old bulletin stays

REM The line of the night. A failed run leaves its tally, VARNOXEL.1,
REM which the next run would replace: it goes first, so that a disk that
REM it filled has room for the line. Only IF, SET, ECHO and DEL follow,
REM which leave ERRORLEVEL as the run left it, but for VXFAIL.COM, which
REM sets it to 99 after a failure of the batch.
:LOG
IF EXIST VARNOXEL.1 DEL VARNOXEL.1
IF EXIST VXCR.TMP DEL VXCR.TMP
IF EXIST CURRENT.BAT DEL CURRENT.BAT
IF EXIST RUNTIME.BAT DEL RUNTIME.BAT
IF EXIST VXOK.BAT DEL VXOK.BAT
IF EXIST VXDATE.BAT DEL VXDATE.BAT
IF EXIST VXTIME.BAT DEL VXTIME.BAT
IF EXIST VXRUN.BAT DEL VXRUN.BAT
IF "%VXHASDATE%"=="1" GOTO DATED
ECHO EVENT.BAT: %VXWHY%>> %VXLOG%
GOTO STATUS
:DATED
ECHO %VXDATE% %VXTIME% EVENT.BAT: %VXWHY%>> %VXLOG%
:STATUS
IF NOT "%VXOWN%"=="1" GOTO DONE
IF "%VXOK%"=="1" VXFAIL.COM
:DONE
IF EXIST VXFAIL.COM DEL VXFAIL.COM
SET VXOK=
SET VXOWN=
SET VXHASDATE=
SET VXHASTIME=
SET VXDATE=
SET VXTIME=
SET VXCODE=
SET VXAT=
SET VXWHY=
SET VXPROG=
SET VXTEXT=
SET VXLOG=
